// [G, names] = vcf_slice(FILE, SAMPLES, RECORDS[, FIELD]): genotypes of the
// chosen samples at the chosen records of a VCF, bgzipped VCF or BCF file,
// as non-reference allele counts (or DS dosages) in a
// numel(SAMPLES) x records double matrix, with the samples' names.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "calls/inputs.h"
#include "files/bed_file.h"
#include "files/vcf_file.h"

namespace snp::calls {

struct vcf_slice {
    static constexpr const char* name = "vcf_slice";
    enum { IN_FILE, IN_SAMPLES, IN_RECORDS, IN_FIELD };

    static constexpr failure_text failures[] = {
        {failure::wrong_input_count, "wrongInputCount", "vcf_slice takes three or four inputs"},
        {failure::too_many_outputs, "tooManyOutputs", "vcf_slice gives at most two outputs"},
        {failure::not_char, "fileNameNotChar", "file name is not a character array"},
        {failure::name_nul, "fileNameNul", "file name contains a NUL character"},
        {failure::not_real_double, "notRealDouble", "Index is not a real double array"},
        {failure::region_nul, "regionNul", "region contains a NUL character"},
        {failure::bad_field_option, "badField", "the fourth input must be 'GT' or 'DS'"},
        {failure::no_htslib, "noHtslib", "vcf_slice was built without htslib (install libhts-dev and rebuild)"},
        {failure::cannot_open, "cannotOpen", "cannot open file", failure_kind::file},
        {failure::vcf_unreadable, "notVcf", "not a readable VCF or BCF file", failure_kind::content},
        {failure::not_whole_sample, "sampleIndexNotWhole", "sample index is not a whole number"},
        {failure::sample_index_out_of_range, "sampleIndexOutOfRange", "sample index out of range"},
        {failure::not_whole_record, "recordIndexNotWhole", "record index is not a whole number"},
        {failure::record_index_out_of_range, "recordIndexOutOfRange", "record index out of range"},
        {failure::region_needs_index, "noIndex",
         "a region needs the file's index (.tbi or .csi for .vcf.gz, .csi for BCF)", failure_kind::file},
        {failure::region_not_found, "regionNotFound", "region not understood or its sequence not in the file"},
        {failure::multi_allelic, "multiAllelic", "multi-allelic record (split it with bcftools norm -m-)",
         failure_kind::content},
        {failure::no_gt_field, "noGt", "record has no GT field", failure_kind::content},
        {failure::no_ds_field, "noDs", "record has no DS field", failure_kind::content},
        {failure::too_large, "tooLarge", "2^31 or more indices or result elements"},
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() != 3 && v.inputs() != 4) raise(failure::wrong_input_count);
        if (v.outputs() > 2) raise(failure::too_many_outputs);
        const std::string file = file_name_input(v, IN_FILE, failure::not_char, failure::name_nul);
        const real_array samples = real_array_of(v, IN_SAMPLES, failure::too_large, values_use::checked);
        // Text in place of record numbers is a region.
        std::string region;
        const text_status as_text = v.text(IN_RECORDS, &region);
        if (as_text == text_status::has_nul) raise(failure::region_nul);
        const bool by_region = as_text == text_status::ok;
        real_array records{nullptr, 0, 0, 0};
        if (!by_region) records = real_array_of(v, IN_RECORDS, failure::too_large, values_use::checked);
        files::vcf_field field = files::vcf_field::gt;
        if (v.inputs() == 4) {
            const std::string f = text_input(v, IN_FIELD, failure::bad_field_option, failure::bad_field_option);
            if (f == "DS") field = files::vcf_field::ds;
            else if (f != "GT") raise(failure::bad_field_option);
        }
        std::optional<files::vcf_reader> reader;
        std::vector<int32_t> sample0(static_cast<size_t>(samples.count));
        std::vector<int32_t> record0(static_cast<size_t>(records.count));
        std::vector<double> values;
        int32_t n = records.count;
        v.compute([&] {
            reader.emplace(file.c_str());
            files::zero_based_indices(samples.values, samples.count, reader->samples(), failure::not_whole_sample,
                                      failure::sample_index_out_of_range, sample0.data());
            if (by_region) n = reader->read_region(region.c_str(), sample0.data(), samples.count, field, values);
            else
                files::zero_based_indices(records.values, records.count, INT32_MAX, failure::not_whole_record,
                                          failure::record_index_out_of_range, record0.data());
        });
        if (int64_t{samples.count} * n > INT32_MAX) raise(failure::too_large);
        double* out = v.create_doubles(0, samples.count, n);
        if (by_region) {
            if (!values.empty()) std::memcpy(out, values.data(), values.size() * sizeof(double));
        } else {
            v.compute([&] {
                reader->read_numbered(sample0.data(), samples.count, record0.data(), records.count, field, out);
            });
        }
        if (v.outputs() < 2) return;
        std::vector<std::string> names;
        for (int32_t i : sample0) names.emplace_back(reader->sample_name(i));
        v.create_texts(1, names);
    }
};

}  // namespace snp::calls
