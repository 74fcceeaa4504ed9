// References that fix which NaN comes out: the plain log-sum with its
// operations in their written order, and NaNs to feed in. No test
// framework here, so that the long identity check can use them too.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace written_order {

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
#else
// Elsewhere the plain form as the compiler orders it (which NaN of two
// comes out is then not checked).
inline double logsum_written_order(double a, double b) {
    if (a > b) return a + std::log(std::exp(b - a) + 1.0);
    return b + std::log(std::exp(a - b) + 1.0);
}
#define SNP_HAVE_WRITTEN_ORDER 0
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

}  // namespace written_order
