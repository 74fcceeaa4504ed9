// Writes a column-major matrix as a text matrix file: one line per row, each
// value printed with the printer and nothing between values but what the
// format prints. Output goes through one bounded text buffer in large
// blocks; values are read through a bounded row-major copy of a few rows.
#pragma once

#include <cstdint>
#include <cstdio>

#include "files/value_printer.h"

constexpr size_t kWriteBlockBytes = size_t{1} << 20;

// Rows in order, and within a row the columns in order. Returns false when
// the file refused a write; the caller still owns and closes `file`.
bool write_text_matrix(std::FILE* file, const double* data, int32_t rows, int32_t cols,
                       const value_printer& printer);
