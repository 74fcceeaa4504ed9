// Internal to core/vector_math*.cpp: the library's tables as the guard copies
// them, and the AVX2+FMA kernels (core/vector_math_avx2.cpp, the only unit
// built with AVX2 code; call it only after the guard has passed).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/vector_math.h"

namespace snp::detail {

// Byte images of the math library's data, in its own layout.
struct exp_tables {
    // invln2N, negln2hiN, negln2loN, C2, C3, C4, C5, shift, then the exp2
    // constants this code does not use.
    double head[14];
    uint64_t tab[256];  // per interval: tail (as bits), scale bits
};
static_assert(sizeof(exp_tables) == 0x870);

struct log_tables {
    double ln2hi, ln2lo;
    double poly[5];    // A0..A4 of the main path
    double poly1[11];  // B0..B10 of the path near 1
    double tab[256];   // per interval: invc, logc
};
static_assert(sizeof(log_tables) == 0x890);

extern exp_tables g_exp_tables;
extern log_tables g_log_tables;

// The 4-lane table: returned by math_kernels_for only once the guard passed.
extern const math_kernels kLanes4Kernels;

void exp_n_avx2(const double* x, double* y, std::size_t n);
void log_n_avx2(const double* x, double* y, std::size_t n);
void log_exp_plus_one_n_avx2(const double* x, double* y, std::size_t n);
void logsum_xy_n_avx2(const double* a, const double* b, double* out, std::size_t n);
void logsum_xc_n_avx2(const double* a, double c, double* out, std::size_t n);

}  // namespace snp::detail
