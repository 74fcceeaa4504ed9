// The powers of ten the conversions rely on being exact, written once.
#pragma once

#include <array>
#include <cstddef>

namespace snp::files {

// 10^0 .. 10^27: exact in x87's extended format (5^27 < 2^64).
inline constexpr long double kPow10Extended[28] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// The first 23 of them, 10^0 .. 10^22: the powers that are exact doubles
// (5^22 < 2^53).
inline constexpr std::array<double, 23> kPow10Double = [] {
    std::array<double, 23> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(kPow10Extended[i]);
    return t;
}();

// Whether long double is x87's extended format and computes at its full 64
// bits here: a precision-control setting of fewer bits (or an emulator of
// the unit) voids the error bounds of the paths that use it.
bool extended_precision_usable();

}  // namespace snp::files
