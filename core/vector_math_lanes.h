// Internal: the 4-lane exp, log and log-sum step as inline AVX2+FMA
// functions, for the units that build vector kernels on them (each marks its
// own functions SNP_AVX2 and runs them only when vector_math_on()). Each
// vector operation stands for one instruction of the math library's FMA
// variant, in its order, fused exactly where it fuses (the build keeps
// -ffp-contract=off, so nothing else fuses); lanes the library sends to its
// special-case code take the scalar call.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "core/log_domain.h"
#include "core/vector_math_avx2.h"

#define SNP_AVX2 __attribute__((target("avx2,fma")))
// The lane functions are forced inline: called out of line, each call
// spills the vectors and the folds lose the overlap of their chains.
#define SNP_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace snp::detail::lanes {


SNP_AVX2_INLINE __m256d set(double v) { return _mm256_set1_pd(v); }

// x + y lane by lane with x's NaN where both are NaN, as add_in_order
// (core/log_domain.h): the instruction written out, so that the compiler
// cannot swap its operands.
SNP_AVX2_INLINE __m256d add4_in_order(__m256d x, __m256d y) {
    __m256d r;
    asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(x), "x"(y));
    return r;
}
SNP_AVX2_INLINE __m256i seti(int64_t v) { return _mm256_set1_epi64x(v); }

// Entries tab[idx_l] and tab[idx_l + 1] of each lane l (idx even): four
// 16-byte loads and two shuffles, cheaper than two gathers.
SNP_AVX2_INLINE void load_pairs(const double* tab, __m256i idx, __m256d* first, __m256d* second) {
    alignas(32) int64_t i[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), idx);
    const __m256d p02 = _mm256_set_m128d(_mm_loadu_pd(tab + i[2]), _mm_loadu_pd(tab + i[0]));
    const __m256d p13 = _mm256_set_m128d(_mm_loadu_pd(tab + i[3]), _mm_loadu_pd(tab + i[1]));
    *first = _mm256_unpacklo_pd(p02, p13);
    *second = _mm256_unpackhi_pd(p02, p13);
}

// Replaces the lanes in `mask` (bit l: lane l) with f of the same lane of x.
SNP_AVX2 inline __m256d scalar_lanes(__m256d v, __m256d x, int mask, double (*f)(double)) {
    alignas(32) double xs[4], vs[4];
    _mm256_store_pd(xs, x);
    _mm256_store_pd(vs, v);
    for (int l = 0; l < 4; ++l)
        if (mask >> l & 1) vs[l] = f(xs[l]);
    return _mm256_load_pd(vs);
}

inline double scalar_exp(double x) { return std::exp(x); }
inline double scalar_log(double x) { return std::log(x); }

// exp. |x| < 2^-54 (top 12 bits below 0x3c9): 1 + x. |x| >= 512, Inf, NaN
// (top bits 0x408 and up): the library's special case, here the scalar call.
// Otherwise the table path, instruction by instruction.
SNP_AVX2_INLINE __m256d exp4(__m256d x) {
    const exp_tables& T = g_exp_tables;
    const __m256i ix = _mm256_castpd_si256(x);
    const __m256i abstop = _mm256_and_si256(_mm256_srli_epi64(ix, 52), seti(0x7ff));
    const __m256i big = _mm256_cmpgt_epi64(abstop, seti(0x407));
    const __m256i tiny = _mm256_cmpgt_epi64(seti(0x3c9), abstop);

    __m256d kd = _mm256_fmadd_pd(x, set(T.head[0]), set(T.head[7]));  // x*InvLn2N + Shift
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, set(T.head[7]));
    __m256d r = _mm256_fmadd_pd(kd, set(T.head[1]), x);  // + kd*NegLn2hiN
    r = _mm256_fmadd_pd(kd, set(T.head[2]), r);          // + kd*NegLn2loN
    const __m256i idx = _mm256_slli_epi64(_mm256_and_si256(ki, seti(127)), 1);
    const __m256i top = _mm256_slli_epi64(ki, 45);
    const __m256d p23 = _mm256_fmadd_pd(r, set(T.head[4]), set(T.head[3]));  // C2 + r*C3
    __m256d tail, scale_bits;
    load_pairs(reinterpret_cast<const double*>(T.tab), idx, &tail, &scale_bits);
    const __m256i sbits = _mm256_add_epi64(_mm256_castpd_si256(scale_bits), top);
    __m256d tmp = _mm256_add_pd(r, tail);
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d p45 = _mm256_fmadd_pd(r, set(T.head[6]), set(T.head[5]));  // C4 + r*C5
    tmp = _mm256_fmadd_pd(p23, r2, tmp);
    tmp = _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), p45, tmp);
    const __m256d scale = _mm256_castsi256_pd(sbits);
    __m256d y = _mm256_fmadd_pd(scale, tmp, scale);

    y = _mm256_blendv_pd(y, _mm256_add_pd(x, set(1.0)), _mm256_castsi256_pd(tiny));
    const int special = _mm256_movemask_pd(_mm256_castsi256_pd(big));
    if (special) y = scalar_lanes(y, x, special, scalar_exp);
    return y;
}

// log, main path: positive normal x away from 1 (top 16 bits 0x0010..0x7fef).
SNP_AVX2_INLINE __m256d log4_main(__m256i ix) {
    const log_tables& L = g_log_tables;
    const __m256i tmp = _mm256_sub_epi64(ix, seti(0x3fe6000000000000));
    const __m256i i = _mm256_and_si256(_mm256_srli_epi64(tmp, 45), seti(127));
    // k = tmp >> 52 arithmetic, from the logical shift of the sign-extended field
    const __m256i k =
        _mm256_sub_epi64(_mm256_xor_si256(_mm256_srli_epi64(tmp, 52), seti(0x800)), seti(0x800));
    const __m256i iz =
        _mm256_sub_epi64(ix, _mm256_and_si256(tmp, seti(static_cast<int64_t>(0xfff0000000000000ull))));
    const __m256d z = _mm256_castsi256_pd(iz);
    // (double)k exactly, as the scalar integer conversion: |k| < 2^51
    const __m256d kd = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_add_epi64(k, seti(0x4338000000000000))), set(0x1.8p52));
    const __m256i idx = _mm256_slli_epi64(i, 1);
    __m256d invc, logc;
    load_pairs(L.tab, idx, &invc, &logc);

    const __m256d w = _mm256_fmadd_pd(kd, set(L.ln2hi), logc);
    const __m256d r = _mm256_fmadd_pd(z, invc, set(-1.0));
    const __m256d p12 = _mm256_fmadd_pd(r, set(L.poly[2]), set(L.poly[1]));
    const __m256d hi = _mm256_add_pd(r, w);
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d lo = _mm256_sub_pd(w, hi);
    lo = _mm256_add_pd(lo, r);
    lo = _mm256_fmadd_pd(kd, set(L.ln2lo), lo);
    const __m256d ar3 = _mm256_mul_pd(r, r2);
    const __m256d p34 = _mm256_fmadd_pd(r, set(L.poly[4]), set(L.poly[3]));
    lo = _mm256_fmadd_pd(r2, set(L.poly[0]), lo);
    const __m256d p = _mm256_fmadd_pd(p34, r2, p12);
    const __m256d y = _mm256_fmadd_pd(ar3, p, lo);
    return _mm256_add_pd(y, hi);
}

// log, the path for 1 - 2^-4 < x < 1 + 0x1.09p-4.
SNP_AVX2_INLINE __m256d log4_near_one(__m256d x) {
    const log_tables& L = g_log_tables;
    const double* B = L.poly1;
    const __m256d r = _mm256_sub_pd(x, set(1.0));
    __m256d p1 = _mm256_fmadd_pd(r, set(B[2]), set(B[1]));
    __m256d p2 = _mm256_fmadd_pd(r, set(B[5]), set(B[4]));
    __m256d p3 = _mm256_fmadd_pd(r, set(B[8]), set(B[7]));
    const __m256d r2 = _mm256_mul_pd(r, r);
    p1 = _mm256_fmadd_pd(r2, set(B[3]), p1);
    p2 = _mm256_fmadd_pd(r2, set(B[6]), p2);
    const __m256d r3 = _mm256_mul_pd(r, r2);
    p3 = _mm256_fmadd_pd(r2, set(B[9]), p3);
    p3 = _mm256_fmadd_pd(r3, set(B[10]), p3);
    __m256d q = _mm256_fmadd_pd(p3, r3, p2);
    q = _mm256_fmadd_pd(q, r3, p1);
    const __m256d two27 = set(0x1p27);
    const __m256d t = _mm256_fmadd_pd(r, two27, r);         // r + r*2^27
    const __m256d rhi = _mm256_fnmadd_pd(two27, r, t);      // that - r*2^27
    const __m256d rhi2 = _mm256_mul_pd(rhi, rhi);
    const __m256d rlo = _mm256_sub_pd(r, rhi);
    const __m256d hi = _mm256_fmadd_pd(rhi2, set(B[0]), r);
    __m256d lo = _mm256_sub_pd(r, hi);
    const __m256d r_plus_rhi = _mm256_add_pd(r, rhi);
    lo = _mm256_fmadd_pd(rhi2, set(B[0]), lo);
    const __m256d b0rlo = _mm256_mul_pd(set(B[0]), rlo);
    lo = _mm256_fmadd_pd(b0rlo, r_plus_rhi, lo);
    const __m256d y = _mm256_fmadd_pd(q, r3, lo);
    return _mm256_add_pd(hi, y);
}

SNP_AVX2_INLINE __m256d log4(__m256d x) {
    const __m256i ix = _mm256_castpd_si256(x);
    const __m256i sign = seti(INT64_MIN);
    constexpr int64_t lo_bits = 0x3fee000000000000;  // 1 - 2^-4
    constexpr int64_t hi_bits = 0x3ff1090000000000;  // 1 + 0x1.09p-4
    // unsigned ix - lo_bits < hi_bits - lo_bits
    const __m256i near = _mm256_cmpgt_epi64(
        seti((hi_bits - lo_bits) ^ INT64_MIN), _mm256_xor_si256(_mm256_sub_epi64(ix, seti(lo_bits)), sign));
    const __m256i topm = _mm256_sub_epi64(_mm256_srli_epi64(ix, 48), seti(0x10));
    const __m256i outside =
        _mm256_or_si256(_mm256_cmpgt_epi64(topm, seti(0x7fdf)), _mm256_cmpgt_epi64(_mm256_setzero_si256(), topm));
    const int near_mask = _mm256_movemask_pd(_mm256_castsi256_pd(near));
    const int special = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_andnot_si256(near, outside)));
    __m256d y = _mm256_setzero_pd();
    if (near_mask != 0xf) y = log4_main(ix);
    if (near_mask) {
        __m256d yn = log4_near_one(x);
        // log(1) is +0 exactly, a test of its own in the scalar code
        const __m256i one = _mm256_cmpeq_epi64(ix, seti(0x3ff0000000000000));
        yn = _mm256_andnot_pd(_mm256_castsi256_pd(one), yn);
        y = _mm256_blendv_pd(y, yn, _mm256_castsi256_pd(near));
    }
    if (special) y = scalar_lanes(y, x, special, scalar_log);
    return y;
}

SNP_AVX2_INLINE __m256d log_exp_plus_one4(__m256d d) {
    return log4(_mm256_add_pd(exp4(d), set(1.0)));
}

// logsum_xy without branches: the larger argument by a > b (false for NaN,
// so NaN and ties take the second argument) and the same difference. Lanes
// below kLogSumNegligible give big + 0.0 as logsum_xy does; the others
// always take exp and log: where logsum_xy's absorb limit skips them, the
// sum rounds back to big + 0.0 (the proof at logsum_absorb_limit), so the
// bits agree, and the test is left out here, where it costs more than it
// saves. Four lanes below kLogSumNegligible skip exp and log.
SNP_AVX2_INLINE __m256d logsum4(__m256d a, __m256d b) {
    const __m256d a_larger = _mm256_cmp_pd(a, b, _CMP_GT_OQ);
    const __m256d big = _mm256_blendv_pd(b, a, a_larger);
    const __m256d small = _mm256_blendv_pd(a, b, a_larger);
    const __m256d d = _mm256_sub_pd(small, big);
    const __m256d negligible = _mm256_cmp_pd(d, set(kLogSumNegligible), _CMP_LT_OQ);
    if (_mm256_movemask_pd(negligible) == 0xf) return _mm256_add_pd(big, _mm256_setzero_pd());
    // negligible lanes: any value of the fast exp path, result discarded
    const __m256d dd = _mm256_blendv_pd(d, set(-1.0), negligible);
    const __m256d l = _mm256_andnot_pd(negligible, log_exp_plus_one4(dd));
    return add4_in_order(big, l);
}

}  // namespace snp::detail::lanes
