// Writes a column-major matrix as a text matrix file: one line per row, each
// value printed with the printer and nothing between values but what the
// format prints. Output goes through one bounded text buffer in large
// blocks; values are read through a bounded row-major copy of a few rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/value_printer.h"

namespace snp::files {

constexpr size_t kWriteBlockBytes = size_t{1} << 20;

// Rows in order, and within a row the columns in order, to the open file
// descriptor fd. Raises what write_all raises (files/output_file.h), and
// interrupted.
void write_text_matrix(int fd, const double* data, int32_t rows, int32_t cols,
                       const value_printer& printer);

// The whole file: created or emptied (cannot_open), written, closed. An
// empty matrix empties the file; a call that fails leaves no part of the
// matrix behind.
void write_matrix_file(const char* path, const double* data, int32_t rows, int32_t cols,
                       const value_printer& printer);

}  // namespace snp::files
