// text_slice(file, rows, cols): the values at the chosen rows (line numbers)
// and columns (value numbers) of a numeric text matrix file, as a double
// matrix, in one forward pass that stops after the last wanted line.
#pragma once

#include "calls/inputs.h"
#include "files/row_slice.h"

namespace snp::calls {

struct text_slice {
    static constexpr const char* name = "text_slice";
    enum { IN_FILE, IN_ROWS, IN_COLS };

    static constexpr failure_text failures[] = {
        {failure::wrong_input_count, "wrongInputCount", "only supports two parameters\n"},
        {failure::not_increasing, "notIncreasing", "Index is not in increasing order\n"},
        {failure::row_index_out_of_range, "rowIndexOutOfRange", "row index out of range\n"},
        {failure::column_index_out_of_range, "columnIndexOutOfRange", "column index out of range\n"},
        {failure::not_char, "fileNameNotChar", "file name is not a character array\n"},
        {failure::name_nul, "fileNameNul", "file name contains a NUL character\n"},
        {failure::not_real_double, "notRealDouble", "Index is not a real double array\n"},
        {failure::cannot_open, "cannotOpen", "cannot open file\n", failure_kind::file},
        {failure::too_large, "tooLarge", "result has 2^31 or more elements\n"},
        {failure::line_too_long, "lineTooLong", "line too long\n", failure_kind::content},
        {failure::read_error, "readError", "cannot read file\n", failure_kind::file},
        {failure::nul_in_line, "nulInLine", "line contains a NUL byte: not a text matrix file\n",
         failure_kind::content},
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() != 3) raise(failure::wrong_input_count);
        const std::string file = file_name_input(v, IN_FILE, failure::not_char, failure::name_nul);
        // The indices are checked while the file is read, and used as
        // positions: their values must not change meanwhile.
        const real_array rows = real_array_of(v, IN_ROWS, failure::too_large, values_use::checked);
        const real_array cols = real_array_of(v, IN_COLS, failure::too_large, values_use::checked);
        // An empty list gives the empty matrix of its shape, and no file is
        // opened.
        if (rows.count == 0 || cols.count == 0) {
            v.create_doubles(0, rows.count, cols.count);
            return;
        }
        if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::too_large);
        double* out = v.create_doubles(0, rows.count, cols.count);
        v.compute([&] {
            files::slice_text_file(file.c_str(), rows.values, rows.count, cols.values, cols.count, out);
        });
    }
};

}  // namespace snp::calls
