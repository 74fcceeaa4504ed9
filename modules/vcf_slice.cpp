// [G, names] = vcf_slice(FILE, SAMPLES, RECORDS[, FIELD]): genotypes of the
// chosen samples at the chosen records of a VCF, bgzipped VCF or BCF file,
// as non-reference allele counts (or DS dosages) in a
// numel(SAMPLES) x records double matrix, with the samples' names.
#include "modules/vcf_slice.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "files/bed_file.h"
#include "files/vcf_file.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace snp;
    host::run_entry("vcf_slice", kVcfSliceFailures, [&] {
        if (nrhs != 3 && nrhs != 4) raise(failure::wrong_input_count);
        if (nlhs > 2) raise(failure::too_many_outputs);
        host::char_string name = host::text_of(prhs[0], failure::not_char, failure::name_nul);
        const host::real_array samples = host::real_array_of(prhs[1], failure::too_large);
        host::char_string region;
        host::real_array records{nullptr, 0, 0, 0};
        if (mxIsChar(prhs[2])) region = host::text_of(prhs[2], failure::not_real_double, failure::region_nul);
        else records = host::real_array_of(prhs[2], failure::too_large);
        files::vcf_field field = files::vcf_field::gt;
        if (nrhs == 4) {
            host::char_string f = host::text_of(prhs[3], failure::bad_field_option, failure::bad_field_option);
            if (std::strcmp(f.get(), "DS") == 0) field = files::vcf_field::ds;
            else if (std::strcmp(f.get(), "GT") != 0) raise(failure::bad_field_option);
        }
        files::vcf_reader reader(name.get());
        std::vector<int32_t> sample0(static_cast<size_t>(samples.count));
        files::zero_based_indices(samples.values, samples.count, reader.samples(), failure::not_whole_sample,
                                  failure::sample_index_out_of_range, sample0.data());
        const size_t nS = static_cast<size_t>(samples.count);
        if (region) {
            std::vector<double> values;
            const int32_t n = reader.read_region(region.get(), sample0.data(), samples.count, field, values);
            if (int64_t{samples.count} * n > INT32_MAX) raise(failure::too_large);
            plhs[0] = mxCreateDoubleMatrix(nS, static_cast<mwSize>(n), mxREAL);
            if (!values.empty()) std::memcpy(mxGetPr(plhs[0]), values.data(), values.size() * sizeof(double));
        } else {
            std::vector<int32_t> record0(static_cast<size_t>(records.count));
            files::zero_based_indices(records.values, records.count, INT32_MAX, failure::not_whole_record,
                                      failure::record_index_out_of_range, record0.data());
            if (int64_t{samples.count} * records.count > INT32_MAX) raise(failure::too_large);
            plhs[0] = mxCreateDoubleMatrix(nS, static_cast<mwSize>(records.count), mxREAL);
            reader.read_numbered(sample0.data(), samples.count, record0.data(), records.count, field,
                                 mxGetPr(plhs[0]));
        }
        if (nlhs < 2) return;
        plhs[1] = mxCreateCellMatrix(1, nS);
        for (size_t i = 0; i < nS; ++i)
            mxSetCell(plhs[1], static_cast<mwIndex>(i), mxCreateString(reader.sample_name(sample0[i])));
    });
}
