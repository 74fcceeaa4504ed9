// The failures of text_dump: identifier reasons and messages. Every failed
// write has the one identifier, its message the cause.
#pragma once

#include "core/failure.h"

namespace snp {

inline constexpr failure_text kTextDumpFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "only supports three parameters\n"},
    {failure::not_real_double, "notRealDouble", "matrix is not a real double array\n"},
    {failure::too_large, "tooLarge", "matrix has 2^31 or more rows or columns\n"},
    {failure::not_char, "fileNameNotChar", "file name is not a character array\n"},
    {failure::name_nul, "fileNameNul", "file name contains a NUL character\n"},
    {failure::format_not_char, "formatNotChar", "format is not a character array\n"},
    {failure::format_nul, "formatNul", "format contains a NUL character\n"},
    {failure::cannot_open, "cannotOpen", "cannot open file for writing\n"},
    {failure::write_failed, "writeFailed", "cannot write file (disk full?)\n"},
    {failure::pipe_closed, "writeFailed", "cannot write file: the reader closed the pipe\n"},
    {failure::disk_full, "writeFailed", "cannot write file: the disk is full\n"},
    {failure::file_too_large, "writeFailed", "cannot write file: the file is too large\n"},
    {failure::write_io_error, "writeFailed", "cannot write file: input/output error\n"},
    {failure::format_too_long, "formatTooLong", "format is longer than 255 characters\n"},
    {failure::format_no_conversion, "formatNoConversion",
     "format has no conversion: it must print the value with %f, %e, %g or %a\n"},
    {failure::format_many_conversions, "formatManyConversions",
     "format has more than one conversion: it must print one value\n"},
    {failure::format_bad_conversion, "formatBadConversion",
     "format conversion must be %[flags][width][.precision] with f, F, e, E, g, G, a or A "
     "(whole numbers: %.0f)\n"},
    {failure::format_too_wide, "formatTooWide", "format width or precision is above 16777216\n"},
};

}  // namespace snp
