// G = bed_slice(BED, ROWS, COLS[, COUNT]): the genotypes of the chosen
// samples (rows, .fam order) and SNPs (columns, .bim order) of a PLINK .bed
// file as allele counts 0, 1, 2 in doubles (NaN for a missing call), of A1
// (.bim column 5) or, with COUNT 'A2', of A2. Only the wanted SNP blocks are
// read.
#pragma once

#include <optional>
#include <vector>

#include "calls/bed_info.h"
#include "calls/inputs.h"
#include "files/bed_file.h"

namespace snp::calls {

struct bed_slice {
    static constexpr const char* name = "bed_slice";
    enum { IN_FILE, IN_ROWS, IN_COLS, IN_COUNT };

    static constexpr failure_text failures[] = {
        {failure::wrong_input_count, "wrongInputCount", "bed_slice takes three or four inputs"},
        {failure::too_many_outputs, "tooManyOutputs", "bed_slice gives one output"},
        {failure::not_real_double, "notRealDouble", "Index is not a real double array"},
        {failure::not_whole_row, "rowIndexNotWhole", "row index is not a whole number"},
        {failure::not_whole_column, "columnIndexNotWhole", "column index is not a whole number"},
        {failure::row_index_out_of_range, "rowIndexOutOfRange", "row index out of range"},
        {failure::column_index_out_of_range, "columnIndexOutOfRange", "column index out of range"},
        {failure::bad_count_option, "badCount", "COUNT must be 'A1' or 'A2'"},
        {failure::file_changed, "fileChanged", "file changed while reading", failure_kind::file},
        SNP_BED_FILE_FAILURES,
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() != 3 && v.inputs() != 4) raise(failure::wrong_input_count);
        if (v.outputs() > 1) raise(failure::too_many_outputs);
        const std::string file = file_name_input(v, IN_FILE, failure::not_char, failure::name_nul);
        const real_array rows = real_array_of(v, IN_ROWS, failure::too_large, values_use::checked);
        const real_array cols = real_array_of(v, IN_COLS, failure::too_large, values_use::checked);
        files::counted_allele allele = files::counted_allele::a1;
        if (v.inputs() == 4) {
            const std::string count = text_input(v, IN_COUNT, failure::bad_count_option, failure::bad_count_option);
            if (count == "A2") allele = files::counted_allele::a2;
            else if (count != "A1") raise(failure::bad_count_option);
        }
        std::optional<files::bed_file> bed;
        std::vector<int32_t> row0(static_cast<size_t>(rows.count)), col0(static_cast<size_t>(cols.count));
        v.compute([&] {
            bed.emplace(files::open_bed(file.c_str()));
            files::zero_based_indices(rows.values, rows.count, bed->size.samples, failure::not_whole_row,
                                      failure::row_index_out_of_range, row0.data());
            files::zero_based_indices(cols.values, cols.count, bed->size.snps, failure::not_whole_column,
                                      failure::column_index_out_of_range, col0.data());
        });
        if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::too_large);
        double* out = v.create_doubles(0, rows.count, cols.count);
        v.compute([&] {
            files::read_bed_slice(*bed, row0.data(), rows.count, col0.data(), cols.count, allele, out);
        });
    }
};

}  // namespace snp::calls
