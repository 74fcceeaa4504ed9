// Inputs for comparing the vector exp/log with the scalar calls: chosen ones
// (every special value, every threshold of the library's code paths with
// values a few ulps and up to 2^18 ulps either side, the edges of the table
// intervals) and random ones drawn over the ranges that matter; and the
// table of the three functions with their scalar references.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/vector_math.h"

namespace vm_inputs {

inline double from_bits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
inline uint64_t to_bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Every special value of a double, both signs.
inline std::vector<double> special_values() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0,  -0.0, inf, -inf, 1.0, -1.0, 2.0, 0.5,
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(), -std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min()};
    for (uint64_t nan : {0x7ff8000000000000ull, 0xfff8000000000000ull, 0x7ff0000000000001ull,
                         0x7ff4000000000000ull, 0x7fffffffffffffffull, 0xfff0000000000001ull,
                         0x7ff8000000012345ull, 0xfffc000000000abcull})
        v.push_back(from_bits(nan));
    for (uint64_t sub : {0x0000000000000002ull, 0x000fffffffffffffull, 0x0008000000000000ull,
                         0x0000000123456789ull})
        v.push_back(from_bits(sub)), v.push_back(-from_bits(sub));
    return v;
}

// x and its neighbours: every value within `dense` ulps, then +-2^j ulps
// (j up to 18) on both sides.
inline void around(std::vector<double>& v, double x, int dense = 64) {
    if (!std::isfinite(x)) return;
    const uint64_t b = to_bits(std::fabs(x));
    const uint64_t s = std::signbit(x) ? 0x8000000000000000ull : 0;
    auto push = [&](int64_t off) {
        int64_t m = static_cast<int64_t>(b) + off;
        if (m < 0 || m >= 0x7ff0000000000000ll) return;
        v.push_back(from_bits(static_cast<uint64_t>(m) | s));
    };
    for (int k = -dense; k <= dense; ++k) push(k);
    for (int j = 7; j <= 18; ++j) push(int64_t{1} << j), push(-(int64_t{1} << j));
}

// exp: where its paths meet (2^-54, 512, 1024), where it overflows, turns
// subnormal, turns zero, and where its reduction x*128/ln2 changes interval
// (k*ln2/128) or rounds the other way ((k + 1/2)*ln2/128).
inline std::vector<double> exp_chosen(int dense = 64) {
    std::vector<double> v = special_values();
    for (double t : {0x1p-54, 0x1p-53, 0x1p-60, 512.0, 1024.0, 709.782712893384, 708.3964185322641,
                     745.1332191019411, 744.4400719213812, 37.0, 36.04365338911715, 1.0, 0.5, 0.25})
        around(v, t, dense), around(v, -t, dense);
    const double ln2_128 = 0.6931471805599453 / 128;
    std::mt19937_64 g(11);
    for (int k = -95000; k <= 65000; k += 37) {
        around(v, k * ln2_128, 2);
        around(v, (k + 0.5) * ln2_128, 2);
    }
    for (int k = -128 * 40; k <= 128; ++k) {  // the range log-sum steps use
        around(v, k * ln2_128, 3);
        around(v, (k + 0.5) * ln2_128, 3);
    }
    return v;
}

// log: the path near 1 (its two ends and 1 itself), the smallest normal and
// the largest finite value, and the edges of the 128 table intervals (the
// bits of x - 0x3fe6... change at multiples of 2^45) at several exponents.
inline std::vector<double> log_chosen(int dense = 64) {
    std::vector<double> v = special_values();
    for (double t : {1.0, from_bits(0x3fee000000000000ull), from_bits(0x3ff1090000000000ull),
                     std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 2.0, 0.5,
                     from_bits(0x3fe6000000000000ull), 1.0 + 0x1p-52, 1.0 + 0x1p-26, 1.0 - 0x1p-27})
        around(v, t, dense), around(v, -t, dense);
    for (int e : {-1022, -1000, -100, -30, -2, -1, 0, 1, 2, 30, 100, 1000, 1023}) {
        for (uint64_t j = 0; j < 256; ++j) {
            int64_t b = static_cast<int64_t>(0x3fe6000000000000ull + (j << 45)) +
                        static_cast<int64_t>(e) * (int64_t{1} << 52) - (int64_t{1} << 52);
            if (b <= 0 || b >= 0x7ff0000000000000ll) continue;
            around(v, from_bits(static_cast<uint64_t>(b)), 3);
        }
    }
    return v;
}

// log(exp(d) + 1): the exp thresholds within log-sum range and the d at
// which exp(d) + 1 crosses log's own thresholds.
inline std::vector<double> log_exp_plus_one_chosen(int dense = 64) {
    std::vector<double> v = special_values();
    for (double t : {-37.0, -36.04365338911715, -36.7368005696771, -2.7365, -2.7362270764, 0x1p-54,
                     -0x1p-54, 512.0, -512.0, 709.782712893384, 36.0, -0.0, 2.0, -2.0})
        around(v, t, dense);
    // exp(d) + 1 at each log interval edge within [1, 2): d = log(x - 1)
    for (uint64_t j = 0; j < 128; ++j) {
        double x = from_bits(0x3ff0000000000000ull + (j << 45));
        if (x > 1.0) around(v, std::log(x - 1.0), 8);
    }
    const double ln2_128 = 0.6931471805599453 / 128;
    for (int k = -128 * 40; k <= 128 * 40; ++k) around(v, k * ln2_128, 2);
    return v;
}

// Random inputs over the ranges that matter, mixed.
inline double random_exp_input(std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    switch (g() % 5) {
        case 0: return -745.2 + u(g) * (745.2 + 709.8);
        case 1: return -40.0 * u(g);  // log-sum differences
        case 2: return (g() & 1 ? -1 : 1) * std::ldexp(1.0, -60 + static_cast<int>(g() % 70)) * (1 + u(g));
        case 3: return -1100.0 + u(g) * 2200.0;
        default: return from_bits(g());  // every pattern
    }
}

inline double random_log_input(std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    switch (g() % 5) {
        case 0: return from_bits(g() >> 1);  // every positive pattern
        case 1: return 1.0 + u(g);          // log-sum arguments
        case 2: return 0.9 + 0.2 * u(g);    // around the path near 1
        case 3: return std::ldexp(1.0 + u(g), -1074 + static_cast<int>(g() % 2098));
        default: return from_bits(g());
    }
}

inline double random_log_exp_plus_one_input(std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    switch (g() % 4) {
        case 0: return -40.0 * u(g);
        case 1: return -3.0 * u(g);
        case 2: return -800.0 + 1600.0 * u(g);
        default: return (g() & 1 ? -1 : 1) * std::ldexp(1.0, -60 + static_cast<int>(g() % 66)) * (1 + u(g));
    }
}

// The scalar C-library calls each vector form must equal bit for bit.
inline double scalar_exp(double x) { return std::exp(x); }
inline double scalar_log(double x) { return std::log(x); }
inline double scalar_log_exp_plus_one(double x) { return std::log(std::exp(x) + 1.0); }

struct function_case {
    const char* name;
    void (*vector_form)(const double*, double*, std::size_t);
    double (*scalar)(double);
    std::vector<double> (*chosen)(int);
    double (*random)(std::mt19937_64&);
};

// The three functions of one table of element-wise forms.
inline std::vector<function_case> functions_of(const snp::math_kernels& k) {
    return {
        {"exp", k.exp_n, scalar_exp, exp_chosen, random_exp_input},
        {"log", k.log_n, scalar_log, log_chosen, random_log_input},
        {"log(exp(d) + 1)", k.log_exp_plus_one_n, scalar_log_exp_plus_one, log_exp_plus_one_chosen,
         random_log_exp_plus_one_input},
    };
}

// The dispatching forms: whatever path the call takes.
inline const snp::math_kernels kDispatching = {snp::exp_n, snp::log_n, snp::log_exp_plus_one_n,
                                               snp::logsum_xy_n, snp::logsum_xc_n};

inline const function_case kFunctions[] = {
    {"exp", snp::exp_n, scalar_exp, exp_chosen, random_exp_input},
    {"log", snp::log_n, scalar_log, log_chosen, random_log_input},
    {"log(exp(d) + 1)", snp::log_exp_plus_one_n, scalar_log_exp_plus_one, log_exp_plus_one_chosen,
     random_log_exp_plus_one_input},
};

}  // namespace vm_inputs
