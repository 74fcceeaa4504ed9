// The values at chosen rows (line numbers) and columns (value numbers) of a
// numeric text matrix file, in one forward pass that stops after the last
// wanted line. Every physical line is a row; index values are 1-based and
// truncated toward zero.
#pragma once

#include <cstdint>

#include "files/line_reader.h"
#include "files/token_checks.h"
#include "files/value_parse.h"

namespace snp::files {

// True when the length is below 2 or no element is greater than the one
// after it: equal neighbours pass, and so does NaN.
bool checkIncreasingOrder(const double* list, int32_t length);

// Row k of the nR x nC result from the text of its line; raises
// column_index_out_of_range when the line ends before every column index
// was matched. A repeated column index takes the value again. Values with
// no number in front (read as 0) are noted with line_number and their
// value number.
void readRow(const line_view& line, double* out, int32_t nR, int32_t nC, int32_t k,
             const double* cols, const value_mode& mode, int64_t line_number,
             token_notes& not_numbers);

// Rows in order from the reader; raises row_index_out_of_range when the
// file ends first. A repeated row index takes the same line again (its
// values are converted, and noted, once).
void readLines(line_reader& reader, double* out, int32_t nR, int32_t nC, const double* rows,
               const double* cols, token_notes& not_numbers);

// The whole slice into out (nR x nC, column-major, nR and nC at least 1):
// the order test (not_increasing), then the file opened (cannot_open) and
// walked. Returns the values that had no number in front.
token_notes slice_text_file(const char* path, const double* rows, int32_t nR,
                            const double* cols, int32_t nC, double* out);

}  // namespace snp::files
