// [R, C] = text_size(file): the data rows of a text matrix file and the
// values of each, by the readers' rules (lines beginning with '#' are
// comments), in one pass.
#pragma once

#include "calls/inputs.h"
#include "files/text_size.h"

namespace snp::calls {

struct text_size {
    static constexpr const char* name = "text_size";
    enum { IN_FILE };

    static constexpr failure_text failures[] = {
        {failure::wrong_input_count, "wrongInputCount", "only one input: the file name\n"},
        {failure::too_many_outputs, "tooManyOutputs", "at most two outputs: rows and columns\n"},
        {failure::not_char, "fileNameNotChar", "file name is not a character array\n"},
        {failure::name_nul, "fileNameNul", "file name contains a NUL character\n"},
        {failure::cannot_open, "cannotOpen", "cannot open file\n", failure_kind::file},
        {failure::empty_row, "emptyRow", "empty row\n", failure_kind::content},
        {failure::different_columns, "differentColumns", "different number of columns\n",
         failure_kind::content},
        {failure::line_too_long, "lineTooLong", "line too long\n", failure_kind::content},
        {failure::read_error, "readError", "cannot read file\n", failure_kind::file},
        {failure::nul_in_line, "nulInLine", "line contains a NUL byte: not a text matrix file\n",
         failure_kind::content},
        {failure::bad_gzip, "badGzip", "gzip stream is corrupt or truncated\n", failure_kind::content},
        {failure::too_large, "tooLarge", "file has 2^31 or more data rows\n", failure_kind::content},
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() != 1) raise(failure::wrong_input_count);
        if (v.outputs() > 2) raise(failure::too_many_outputs);
        // The name stays in host memory and the file is closed again before
        // the results are made: the host may end the call inside that
        // allocation without running destructors.
        const char* file = file_name_input(v, IN_FILE, failure::not_char, failure::name_nul);
        files::table_size t;
        v.compute([&] { t = files::text_file_size(file); });
        *v.create_doubles(0, 1, 1) = t.rows;
        // The host always has the first slot; the second only when asked.
        if (v.outputs() >= 2) *v.create_doubles(1, 1, 1) = t.cols;
    }
};

}  // namespace snp::calls
