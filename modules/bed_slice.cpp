// G = bed_slice(BED, ROWS, COLS[, COUNT]): the genotypes of the chosen
// samples (rows, .fam order) and SNPs (columns, .bim order) of a PLINK .bed
// file as allele counts 0, 1, 2 in doubles (NaN for a missing call), of A1
// (.bim column 5) or, with COUNT 'A2', of A2. Only the wanted SNP blocks are
// read.
#include "modules/bed_slice.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "files/bed_file.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace snp;
    host::run_entry("bed_slice", kBedSliceFailures, [&] {
        if (nrhs != 3 && nrhs != 4) raise(failure::wrong_input_count);
        if (nlhs > 1) raise(failure::too_many_outputs);
        host::char_string name = host::text_of(prhs[0], failure::not_char, failure::name_nul);
        const host::real_array rows = host::real_array_of(prhs[1], failure::too_large);
        const host::real_array cols = host::real_array_of(prhs[2], failure::too_large);
        files::counted_allele allele = files::counted_allele::a1;
        if (nrhs == 4) {
            host::char_string count = host::text_of(prhs[3], failure::bad_count_option, failure::bad_count_option);
            if (std::strcmp(count.get(), "A2") == 0) allele = files::counted_allele::a2;
            else if (std::strcmp(count.get(), "A1") != 0) raise(failure::bad_count_option);
        }
        files::bed_file bed = files::open_bed(name.get());
        std::vector<int32_t> row0(static_cast<size_t>(rows.count)), col0(static_cast<size_t>(cols.count));
        files::zero_based_indices(rows.values, rows.count, bed.size.samples, failure::not_whole_row,
                                  failure::row_index_out_of_range, row0.data());
        files::zero_based_indices(cols.values, cols.count, bed.size.snps, failure::not_whole_column,
                                  failure::column_index_out_of_range, col0.data());
        if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::too_large);
        plhs[0] = mxCreateDoubleMatrix(static_cast<mwSize>(rows.count), static_cast<mwSize>(cols.count), mxREAL);
        files::read_bed_slice(bed, row0.data(), rows.count, col0.data(), cols.count, allele, mxGetPr(plhs[0]));
    });
}
