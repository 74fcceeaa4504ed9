#include "files/packed_slice.h"

#include <cstddef>
#include <cstring>

#include "core/failure.h"

namespace snp::files {

const uint8_t bitmask[8] = {1, 2, 4, 8, 16, 32, 64, 128};

void checkRange(const double* values, int32_t count, int64_t bound) {
    const double top = static_cast<double>(bound);
    for (int32_t k = 0; k < count; ++k)
        if (!(values[k] >= 1.0 && values[k] <= top)) raise(failure::index_out_of_range);
}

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

// Eight bytes at a time as one word: shifting the word moves bit k of every
// byte to bit 0 of the same byte, and the mask keeps only those.
void bits_of_run(const uint8_t* src, size_t n, unsigned bit, uint8_t* out) {
    constexpr uint64_t kLowBits = 0x0101010101010101ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, src + i, 8);
        w = (w >> bit) & kLowBits;
        std::memcpy(out + i, &w, 8);
    }
    for (; i < n; ++i) out[i] = static_cast<uint8_t>((src[i] >> bit) & 1u);
}

void bits_of_rows(const uint8_t* column, const int32_t* rows, size_t n, unsigned bit,
                  uint8_t* out) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((column[rows[i]] >> bit) & 1u);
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
        if (run) bits_of_run(column + rows[0], n, bit, out);
        else bits_of_rows(column, rows, n, bit, out);
    }
}

}  // namespace snp::files
