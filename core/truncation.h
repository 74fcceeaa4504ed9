// Doubles read as signed 32-bit counts: truncated toward zero, and only
// where that truncation is an int32 (NaN, +-Inf and anything beyond
// +-2^31 have no defined conversion).
#pragma once

#include <cstdint>

namespace snp {

inline bool truncate_int32(double value, int32_t* out) {
    // The open interval of doubles whose truncation lies in int32's range.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

}  // namespace snp
