// The two passes over a 0/1 text matrix file: count its data rows and
// values, then pack them into the caller's R x B bytes (column-major, eight
// values per byte, least significant bit first). Lines whose first
// character is '#' are comments in both passes.
#pragma once

#include <cstdint>

#include "files/line_reader.h"

namespace text_file {

struct table_size {
    int32_t rows = 0;
    int32_t cols = 0;
    int64_t bytes = 0;  // the file's length as the counting pass read it
};

// Messages of the calling module.
struct bit_table_messages {
    const char* empty_row;
    const char* different_columns;
    const char* changed;
    const char* too_large;
};

// Counting pass from the reader's position to the end of the file: faults
// "emptyRow" and "differentColumns" at the first such data row, "tooLarge"
// past 2^31 - 1 rows.
table_size count_file(line_reader& reader, const bit_table_messages& text);

// Byte columns of the packed matrix: floor((C - 1) / 8) + 1, truncating.
inline int32_t byte_columns(int32_t cols) { return (cols - 1) / 8 + 1; }

// Reading pass into bytes (t.rows x byte_columns(t.cols), zero-filled). It
// must meet the table that count_file found: the same data rows with the
// same number of values, then only comments, and the same length; anything
// else is the fault "fileChanged".
void readMatrix(line_reader& reader, const table_size& t, uint8_t* bytes,
                const bit_table_messages& text);

}  // namespace text_file
