// Comparing doubles bit for bit, for results whose order of operations is
// fixed; and the special values the numeric tests feed in.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/written_order.h"

namespace bit_compare {

using written_order::add_in_order;
using written_order::distinct_nans;
using written_order::logsum_written_order;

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

}  // namespace bit_compare
