// Sums kept in the natural-log domain. The order of every fold and the
// argument order of every pairwise step are part of the results.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace snp {

// The fold's start value: minus the largest finite double, never -Inf, so
// an all -Inf fold ends finite.
constexpr double kLogSumStart = -1.7976931348623157e308;

// Below this difference exp(d) < 2^-53, so exp(d) + 1 rounds to exactly 1,
// log gives +0 and the sum is the larger argument plus +0.
constexpr double kLogSumNegligible = -37.0;

// The larger argument a absorbs the smaller (a + ln(e^d + 1) rounds to a)
// for every difference d = smaller - a below this limit: -37 for every a,
// and (e - 56) * 0.6932 for a of binary exponent e (the exponent field of
// its bits less 1023; below the normal range this understates it).
//
// Why it is exact. Let E = exp(d), s = E + 1 and L = log(s) as the C
// library computes them (round to nearest; the library's exp and log are
// within 0.52 ulp, so E <= e^d (1 + 2^-52) and L <= ln(s) (1 + 2^-52)). The
// result is a + L, rounded, and L >= 0 (s >= 1, and log(1) = +0).
// - d < -37: E < 2^-53, so s rounds to 1 and L = +0: the result is a + 0.
// - e >= 54: d <= 0 gives E <= 1, s <= 2 and L <= 0.6932 < 1 <= 2^(e-54).
// - e < 54 and d < (e - 56) * 0.6932 <= (e - 56) ln 2 (0.6932 > ln 2, and
//   the product, negative, rounds by far less than the gap): s - 1 <= 2E
//   (s is 1 + E rounded to a multiple of 2^-52, and it is 1 when
//   E <= 2^-53), ln s <= s - 1, so L <= 2E (1 + 2^-52) < 4 e^d < 2^(e-54).
// Either way 0 <= L < 2^(e-54). The doubles next to a (above it, or toward
// zero for a negative a) are at least 2^(e-53) away, 2^-1074 for a zero or
// subnormal a, so a + L rounds back to a, which a + 0.0 also gives (a
// zero a forces L = +0, and -0 + +0 = +0 as in the plain form). Infinite a:
// d is -Inf or NaN; a NaN d never passes the test.
inline double logsum_absorb_limit(double a) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int e = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    const double limit = static_cast<double>(e - 56) * 0.6932;
    return limit > kLogSumNegligible ? limit : kLogSumNegligible;
}

// x + y, with x's NaN (quieted) when both are NaN: what x86-64 gives for
// its operands in this order. C++ lets the compiler swap the operands of +,
// which changes the NaN that comes out, so wherever two NaNs can meet the
// kernels add through this; every path then gives the bits of the written
// order.
inline double add_in_order(double x, double y) {
#if defined(__x86_64__) && defined(__AVX__)
    double r;
    asm("vaddsd %2, %1, %0" : "=x"(r) : "x"(x), "x"(y));
    return r;
#elif defined(__x86_64__) && defined(__SSE2__)
    asm("addsd %1, %0" : "+x"(x) : "x"(y));
    return x;
#else
    if (x != x) {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits |= uint64_t{1} << 51;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    return x + y;
#endif
}

// ln(e^a + e^b) as a + ln(e^(b-a) + 1) for a > b, else b + ln(e^(a-b) + 1)
// (the second branch also takes ties and NaN: with a NaN argument the
// result is b's NaN, quieted, when b is NaN, else a's). The shortcut returns the same
// bits as the plain form under round-to-nearest: `+ 0.0` keeps the plain
// form's -0 -> +0.
inline double logsum_xy(double a, double b) {
    if (a > b) {
        double d = b - a;
        if (d < logsum_absorb_limit(a)) return a + 0.0;
        return a + std::log(std::exp(d) + 1.0);
    }
    double d = a - b;
    if (d < logsum_absorb_limit(b)) return b + 0.0;
    return add_in_order(b, std::log(std::exp(d) + 1.0));
}

// The plain form, without the shortcut: what every path computes under a
// rounding mode other than to-nearest, where the shortcut's proof fails.
inline double logsum_xy_plain(double a, double b) {
    if (a > b) return a + std::log(std::exp(b - a) + 1.0);
    return add_in_order(b, std::log(std::exp(a - b) + 1.0));
}

void logsum_constant(const double* source, int32_t length, double* destination, double c);
// out[t] = logsum_xy(x[t], y[t]) for the count elements.
void logsum_pairs(const double* x, const double* y, double* out, int32_t count);
double logsum_array(const double* x, int32_t length);
double logsum_array_weight(const double* x, int32_t length, double w);

}  // namespace snp
