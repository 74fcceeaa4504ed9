// The failures of vcf_slice: identifier reasons and messages.
#pragma once

#include "core/failure.h"

namespace snp {

inline constexpr failure_text kVcfSliceFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "vcf_slice takes three or four inputs"},
    {failure::too_many_outputs, "tooManyOutputs", "vcf_slice gives at most two outputs"},
    {failure::not_char, "fileNameNotChar", "file name is not a character array"},
    {failure::name_nul, "fileNameNul", "file name contains a NUL character"},
    {failure::not_real_double, "notRealDouble", "Index is not a real double array"},
    {failure::region_nul, "regionNul", "region contains a NUL character"},
    {failure::bad_field_option, "badField", "the fourth input must be 'GT' or 'DS'"},
    {failure::no_htslib, "noHtslib", "vcf_slice was built without htslib (install libhts-dev and rebuild)"},
    {failure::cannot_open, "cannotOpen", "cannot open file"},
    {failure::vcf_unreadable, "notVcf", "not a readable VCF or BCF file"},
    {failure::not_whole_sample, "sampleIndexNotWhole", "sample index is not a whole number"},
    {failure::sample_index_out_of_range, "sampleIndexOutOfRange", "sample index out of range"},
    {failure::not_whole_record, "recordIndexNotWhole", "record index is not a whole number"},
    {failure::record_index_out_of_range, "recordIndexOutOfRange", "record index out of range"},
    {failure::region_needs_index, "noIndex",
     "a region needs the file's index (.tbi or .csi for .vcf.gz, .csi for BCF)"},
    {failure::region_not_found, "regionNotFound", "region not understood or its sequence not in the file"},
    {failure::multi_allelic, "multiAllelic",
     "multi-allelic record (split it with bcftools norm -m-)"},
    {failure::no_gt_field, "noGt", "record has no GT field"},
    {failure::no_ds_field, "noDs", "record has no DS field"},
    {failure::too_large, "tooLarge", "2^31 or more indices or result elements"},
};

}  // namespace snp
