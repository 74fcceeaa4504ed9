#include "files/packed_slice.h"

#include <cstddef>

const uint8_t bitmask[8] = {1, 2, 4, 8, 16, 32, 64, 128};

void zero_based_rows(const double* index, int32_t count, int32_t* out) {
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(index[i]) - 1;
}

namespace {

// Rows r0, r0 + 1, ...: the common whole-range or block slice, read as one
// contiguous run of each byte column.
bool consecutive(const int32_t* rows, int32_t n) {
    for (int32_t i = 1; i < n; ++i)
        if (rows[i] != rows[0] + i) return false;
    return true;
}

}  // namespace

// Every result element depends only on its own row and column, so the walk
// goes column by column: one byte column and one bit per column index, and
// the result is written in its storage order.
void slice_packed(const uint8_t* packed, int32_t P, const int32_t* rows, int32_t nR,
                  const double* cols, int32_t nC, uint8_t* out) {
    if (nR <= 0 || nC <= 0) return;
    const bool run = consecutive(rows, nR);
    const size_t n = static_cast<size_t>(nR);
    for (int32_t j = 0; j < nC; ++j, out += n) {
        const int64_t c = static_cast<int64_t>(cols[j]) - 1;
        const uint8_t* column = packed + static_cast<size_t>(P) * static_cast<size_t>(c >> 3);
        const unsigned bit = static_cast<unsigned>(c & 7);
        if (run) {
            const uint8_t* src = column + rows[0];
            for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((src[i] >> bit) & 1u);
        } else {
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>((column[rows[i]] >> bit) & 1u);
        }
    }
}
