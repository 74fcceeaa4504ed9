// Reading a packed 0/1 matrix: P rows of bytes, column-major; value (r, c),
// both 0-based, is bit c mod 8 (weight bitmask[c mod 8]) of byte (r, c / 8),
// at linear position r + P * (c / 8). Positions are computed in 64 bits, so
// tables of more than 2^31 bytes are read correctly.
#pragma once

#include <cstdint>

namespace snp::files {

extern const uint8_t bitmask[8];

inline uint8_t getValue(const uint8_t* packed, int32_t P, int32_t r, int64_t c) {
    const uint8_t byte = packed[static_cast<uint64_t>(r) + static_cast<uint64_t>(P) * static_cast<uint64_t>(c >> 3)];
    return (byte & bitmask[c & 7]) != 0 ? 1 : 0;
}

// Raises index_out_of_range unless every one of the count index values lies
// in [1, bound]; NaN does not. Values that pass convert to 32-bit integers
// without overflow.
void checkRange(const double* values, int32_t count, int64_t bound);

// 1-based index values, already known to lie in [1, bound], truncated toward
// zero and made 0-based.
void zero_based_rows(const double* index, int32_t count, int32_t* out);

// out(i, j) = getValue(packed, P, rows[i], trunc(cols[j]) - 1) for the nR
// 0-based rows and the nC 1-based column index values (in range), into the
// nR x nC column-major byte matrix out.
void slice_packed(const uint8_t* packed, int32_t P, const int32_t* rows, int32_t nR,
                  const double* cols, int32_t nC, uint8_t* out);

}  // namespace snp::files
