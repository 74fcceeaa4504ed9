// The failures of bed_info: identifier reasons and messages.
#pragma once

#include "core/failure.h"

namespace snp {

// The .bed's own faults, shared with bed_slice.
#define SNP_BED_FILE_FAILURES                                                                          \
    {failure::not_char, "fileNameNotChar", "file name is not a character array"},                     \
    {failure::name_nul, "fileNameNul", "file name contains a NUL character"},                          \
    {failure::cannot_open, "cannotOpen", "cannot open .bed file"},                                     \
    {failure::no_bed_magic, "noBedMagic",                                                              \
     "not a PLINK .bed file: no magic bytes 0x6c 0x1b"},                                               \
    {failure::bed_sample_major, "sampleMajor",                                                         \
     "sample-major .bed file (magic 0x6c 0x1b 0x00): only SNP-major files are read; convert with plink --make-bed"}, \
    {failure::bed_is_pgen, "pgenFile",                                                                 \
     "PLINK 2 .pgen file, not a .bed: convert with plink2 --make-bed"},                                \
    {failure::fam_missing, "famMissing", "cannot open the .fam file beside the .bed"},                 \
    {failure::bim_missing, "bimMissing", "cannot open the .bim file beside the .bed"},                 \
    {failure::bed_size_mismatch, "sizeMismatch",                                                       \
     "file size is not 3 + nSnp * ceil(nSample / 4) for the .fam and .bim line counts"},              \
    {failure::too_large, "tooLarge", "2^31 or more samples, SNPs, indices or result elements"},         \
    {failure::read_error, "readError", "cannot read file"}

inline constexpr failure_text kBedInfoFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "bed_info takes one input"},
    {failure::too_many_outputs, "tooManyOutputs", "bed_info gives at most two outputs"},
    SNP_BED_FILE_FAILURES,
};

}  // namespace snp
