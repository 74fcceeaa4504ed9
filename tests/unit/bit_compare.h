// Comparing doubles bit for bit, for results whose order of operations is
// fixed; and the special values the numeric tests feed in.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace bit_compare {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kRealMax = std::numeric_limits<double>::max();

inline uint64_t bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Bit patterns, except that every NaN is one value: which NaN an operation
// with two NaN operands returns depends on operand order, and the compiler
// may swap the operands of + and *. Signed zeros and infinities still count.
inline uint64_t value_bits(double x) { return std::isnan(x) ? 0x7ff8000000000000ull : bits(x); }

inline ::testing::AssertionResult same_bits(const std::vector<double>& got,
                                            const std::vector<double>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t t = 0; t < got.size(); ++t)
        if (value_bits(got[t]) != value_bits(want[t]))
            return ::testing::AssertionFailure()
                   << "element " << t << ": " << got[t] << " vs " << want[t];
    return ::testing::AssertionSuccess();
}

// The plain log-sum b + ln(e^(a-b) + 1) (a + ln(e^(b-a) + 1) for a > b)
// with each + and - issued as written. On x86-64 an operation on two NaNs
// returns its first operand's NaN, quieted; C++ leaves the compiler free to
// swap the operands of +, so the reference fixes them in assembly. The
// reference for every path's bits, NaN sign and payload included, under
// every rounding mode (the shortcuts must give these bits where they apply).
#if defined(__x86_64__)
inline double add_in_order(double x, double y) {
    asm volatile("addsd %1, %0" : "+x"(x) : "x"(y));
    return x;
}
inline double sub_in_order(double x, double y) {
    asm volatile("subsd %1, %0" : "+x"(x) : "x"(y));
    return x;
}
inline double logsum_written_order(double a, double b) {
    if (a > b) return add_in_order(a, std::log(add_in_order(std::exp(sub_in_order(b, a)), 1.0)));
    return add_in_order(b, std::log(add_in_order(std::exp(sub_in_order(a, b)), 1.0)));
}
#define SNP_HAVE_WRITTEN_ORDER 1
#endif

// NaNs of both signs, quiet and signalling, with distinct payloads.
inline std::vector<double> distinct_nans() {
    std::vector<double> v;
    for (uint64_t b : {0x7ff8000000000000ull, 0xfff8000000000000ull, 0x7ff80000000007a2ull,
                       0x7ff0000000000001ull, 0xfff4000000000abcull, 0x7fffffffffffffffull,
                       0xfff8000000012345ull}) {
        double x;
        std::memcpy(&x, &b, sizeof x);
        v.push_back(x);
    }
    return v;
}

}  // namespace bit_compare
