// The failures of text_to_bits: identifier reasons and messages.
#pragma once

#include "core/failure.h"

namespace snp {

inline constexpr failure_text kTextToBitsFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "only support one parameters\n"},
    {failure::wrong_output_count, "wrongOutputCount", "must be three output variables\n"},
    {failure::empty_row, "emptyRow", "empty row\n"},
    {failure::different_columns, "differentColumns", "different number of columns\n"},
    {failure::not_char, "fileNameNotChar", "file name is not a character array\n"},
    {failure::name_nul, "fileNameNul", "file name contains a NUL character\n"},
    {failure::cannot_open, "cannotOpen", "cannot open file\n"},
    {failure::file_changed, "fileChanged", "file changed while reading\n"},
    {failure::too_large, "tooLarge", "packed matrix has 2^31 or more bytes\n"},
    {failure::line_too_long, "lineTooLong", "line too long\n"},
    {failure::read_error, "readError", "cannot read file\n"},
    {failure::nul_in_line, "nulInLine", "line contains a NUL byte: not a text matrix file\n"},
    {failure::bad_gzip, "badGzip", "gzip stream is corrupt or truncated\n"},
};

}  // namespace snp
