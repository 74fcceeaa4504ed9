// [packed, R, C] = text_to_bits(file): a 0/1 text matrix file as a packed
// uint8 matrix, eight values per byte (value (r, c) in bit c mod 8 of byte
// (r, floor(c/8)), least significant bit first), with its row and column
// counts. Lines beginning with '#' are comments. Two passes: count, then
// pack into the result.
#pragma once

#include <optional>

#include "calls/inputs.h"
#include "files/bit_table.h"

namespace snp::calls {

struct text_to_bits {
    static constexpr const char* name = "text_to_bits";
    enum { IN_FILE };

    static constexpr failure_text failures[] = {
        {failure::wrong_input_count, "wrongInputCount", "only support one parameters\n"},
        {failure::wrong_output_count, "wrongOutputCount", "must be three output variables\n"},
        {failure::empty_row, "emptyRow", "empty row\n", failure_kind::content},
        {failure::different_columns, "differentColumns", "different number of columns\n",
         failure_kind::content},
        {failure::not_char, "fileNameNotChar", "file name is not a character array\n"},
        {failure::name_nul, "fileNameNul", "file name contains a NUL character\n"},
        {failure::cannot_open, "cannotOpen", "cannot open file\n", failure_kind::file},
        {failure::file_changed, "fileChanged", "file changed while reading\n", failure_kind::file},
        {failure::too_large, "tooLarge", "packed matrix has 2^31 or more bytes\n"},
        {failure::line_too_long, "lineTooLong", "line too long\n", failure_kind::content},
        {failure::read_error, "readError", "cannot read file\n", failure_kind::file},
        {failure::nul_in_line, "nulInLine", "line contains a NUL byte: not a text matrix file\n",
         failure_kind::content},
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() != 1) raise(failure::wrong_input_count);
        if (v.outputs() != 3) raise(failure::wrong_output_count);
        const std::string file = file_name_input(v, IN_FILE, failure::not_char, failure::name_nul);
        std::optional<files::bit_table_file> table;
        v.compute([&] { table.emplace(file.c_str()); });
        const files::table_size t = table->size();
        uint8_t* packed = v.create_bytes(0, t.rows, table->byte_cols());
        *v.create_doubles(1, 1, 1) = t.rows;
        *v.create_doubles(2, 1, 1) = t.cols;
        v.compute([&] { table->pack(packed); });
    }
};

}  // namespace snp::calls
