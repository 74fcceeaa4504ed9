// The failures of text_slice: identifier reasons and messages.
#pragma once

#include "core/failure.h"

namespace snp {

inline constexpr failure_text kTextSliceFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "only supports two parameters\n"},
    {failure::not_increasing, "notIncreasing", "Index is not in increasing order\n"},
    {failure::row_index_out_of_range, "rowIndexOutOfRange", "row index out of range\n"},
    {failure::column_index_out_of_range, "columnIndexOutOfRange", "column index out of range\n"},
    {failure::not_char, "fileNameNotChar", "file name is not a character array\n"},
    {failure::name_nul, "fileNameNul", "file name contains a NUL character\n"},
    {failure::not_real_double, "notRealDouble", "Index is not a real double array\n"},
    {failure::cannot_open, "cannotOpen", "cannot open file\n"},
    {failure::too_large, "tooLarge", "result has 2^31 or more elements\n"},
    {failure::line_too_long, "lineTooLong", "line too long\n"},
    {failure::read_error, "readError", "cannot read file\n"},
    {failure::nul_in_line, "nulInLine", "line contains a NUL byte: not a text matrix file\n"},
    {failure::bad_gzip, "badGzip", "gzip stream is corrupt or truncated\n"},
};

}  // namespace snp
