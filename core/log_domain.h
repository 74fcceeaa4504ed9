// Sums kept in the natural-log domain. The order of every fold and the
// argument order of every pairwise step are part of the results.
#pragma once

#include <cmath>
#include <cstdint>

namespace snp {

// The fold's start value: minus the largest finite double, never -Inf, so
// an all -Inf fold ends finite.
constexpr double kLogSumStart = -1.7976931348623157e308;

// Below this difference exp(d) < 2^-53, so exp(d) + 1 rounds to exactly 1,
// log gives +0 and the sum is the larger argument plus +0.
constexpr double kLogSumNegligible = -37.0;

// ln(e^a + e^b) as a + ln(e^(b-a) + 1) for a > b, else b + ln(e^(a-b) + 1)
// (the second branch also takes ties and NaN). The shortcut returns the same
// bits as the plain form: `+ 0.0` keeps the plain form's -0 -> +0.
inline double logsum_xy(double a, double b) {
    if (a > b) {
        double d = b - a;
        if (d < kLogSumNegligible) return a + 0.0;
        return a + std::log(std::exp(d) + 1.0);
    }
    double d = a - b;
    if (d < kLogSumNegligible) return b + 0.0;
    return b + std::log(std::exp(d) + 1.0);
}

// The plain form, without the shortcut: the reference for tests.
inline double logsum_xy_plain(double a, double b) {
    if (a > b) return a + std::log(std::exp(b - a) + 1.0);
    return b + std::log(std::exp(a - b) + 1.0);
}

void logsum_constant(const double* source, int32_t length, double* destination, double c);
// out[t] = logsum_xy(x[t], y[t]) for the count elements.
void logsum_pairs(const double* x, const double* y, double* out, int32_t count);
double logsum_array(const double* x, int32_t length);
double logsum_array_weight(const double* x, int32_t length, double w);

}  // namespace snp
