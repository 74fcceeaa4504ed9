// The size of a text matrix file as the readers see it, in one pass: the
// data rows (lines whose first character is '#' are comments) and the values
// of each, which must agree. Plain or gzip, "~" for the home folder.
#pragma once

#include "files/bit_table.h"

namespace snp::files {

// Raises cannot_open, and what count_file and the line reader raise.
table_size text_file_size(const char* path);

}  // namespace snp::files
