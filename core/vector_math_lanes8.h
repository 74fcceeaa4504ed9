// Internal: the 8-lane exp, log and log-sum step on AVX-512 (F, DQ, VL), for
// the units that build 8-lane kernels on them; each marks its own functions
// SNP_AVX512 and runs them only where lanes8_available(). The sequence itself
// lives in core/vector_math_lanes8.inc; here is the backend that maps each of
// its operations to one instruction (or, for the table loads and the masks,
// to what gives the same lanes).
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/log_domain.h"
#include "core/vector_math_avx2.h"

#define SNP_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma")))
// Forced inline, as the 4-lane functions: out of line, each call spills.
#define SNP_AVX512_INLINE __attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"), always_inline)) inline

namespace snp::detail::lanes8 {

struct avx512_ops {
    using vd = __m512d;
    using vi = __m512i;

    static SNP_AVX512_INLINE vd set(double v) { return _mm512_set1_pd(v); }
    static SNP_AVX512_INLINE vi seti(int64_t v) { return _mm512_set1_epi64(v); }
    static SNP_AVX512_INLINE vd zero() { return _mm512_setzero_pd(); }
    static SNP_AVX512_INLINE vi zeroi() { return _mm512_setzero_si512(); }
    static SNP_AVX512_INLINE vd loadu(const double* p) { return _mm512_loadu_pd(p); }
    static SNP_AVX512_INLINE void storeu(double* p, vd v) { _mm512_storeu_pd(p, v); }
    // The first `count` (0..8) lanes from p, +0 in the others, which are not read.
    static SNP_AVX512_INLINE vd load_first(const double* p, int count) {
        return _mm512_maskz_loadu_pd(static_cast<__mmask8>((1u << count) - 1), p);
    }
    static SNP_AVX512_INLINE void store_first(double* p, vd v, int count) {
        _mm512_mask_storeu_pd(p, static_cast<__mmask8>((1u << count) - 1), v);
    }

    static SNP_AVX512_INLINE vd add(vd a, vd b) { return _mm512_add_pd(a, b); }
    static SNP_AVX512_INLINE vd sub(vd a, vd b) { return _mm512_sub_pd(a, b); }
    static SNP_AVX512_INLINE vd mul(vd a, vd b) { return _mm512_mul_pd(a, b); }
    static SNP_AVX512_INLINE vd fmadd(vd a, vd b, vd c) { return _mm512_fmadd_pd(a, b, c); }
    static SNP_AVX512_INLINE vd fnmadd(vd a, vd b, vd c) { return _mm512_fnmadd_pd(a, b, c); }
    // a + b with a's NaN where both are NaN: written out, so that the
    // compiler cannot swap the operands.
    static SNP_AVX512_INLINE vd add_in_order(vd a, vd b) {
        vd r;
        asm("vaddpd %2, %1, %0" : "=v"(r) : "v"(a), "v"(b));
        return r;
    }

    static SNP_AVX512_INLINE vi as_i(vd v) { return _mm512_castpd_si512(v); }
    static SNP_AVX512_INLINE vd as_d(vi v) { return _mm512_castsi512_pd(v); }
    static SNP_AVX512_INLINE vi and_i(vi a, vi b) { return _mm512_and_si512(a, b); }
    static SNP_AVX512_INLINE vi xor_i(vi a, vi b) { return _mm512_xor_si512(a, b); }
    static SNP_AVX512_INLINE vi add_i(vi a, vi b) { return _mm512_add_epi64(a, b); }
    static SNP_AVX512_INLINE vi sub_i(vi a, vi b) { return _mm512_sub_epi64(a, b); }
    // The zero-masking forms under a full mask are the plain instructions;
    // GCC 12's plain forms start from an uninitialized vector, which
    // -Wmaybe-uninitialized reports.
    static constexpr __mmask8 kAll = 0xff;
    template <unsigned n>
    static SNP_AVX512_INLINE vi srli(vi a) { return _mm512_maskz_srli_epi64(kAll, a, n); }
    template <unsigned n>
    static SNP_AVX512_INLINE vi slli(vi a) { return _mm512_maskz_slli_epi64(kAll, a, n); }

    // Lane masks: bit l for lane l.
    static SNP_AVX512_INLINE unsigned gt_i(vi a, vi b) { return _mm512_cmpgt_epi64_mask(a, b); }
    static SNP_AVX512_INLINE unsigned eq_i(vi a, vi b) { return _mm512_cmpeq_epi64_mask(a, b); }
    static SNP_AVX512_INLINE unsigned ltu_i(vi a, vi b) { return _mm512_cmplt_epu64_mask(a, b); }
    static SNP_AVX512_INLINE unsigned gt_d(vd a, vd b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static SNP_AVX512_INLINE unsigned lt_d(vd a, vd b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static SNP_AVX512_INLINE unsigned nan_d(vd a) { return _mm512_cmp_pd_mask(a, a, _CMP_UNORD_Q); }
    // b in the lanes of m, a in the others.
    static SNP_AVX512_INLINE vd blend(unsigned m, vd a, vd b) {
        return _mm512_mask_blend_pd(static_cast<__mmask8>(m), a, b);
    }
    // +0 in the lanes of m.
    static SNP_AVX512_INLINE vd zero_where(unsigned m, vd v) {
        return _mm512_maskz_mov_pd(static_cast<__mmask8>(~m), v);
    }

    // Entries tab[idx_l] and tab[idx_l + 1] of each lane l (idx even): eight
    // 16-byte loads and two shuffles, as the 4-lane form.
    static SNP_AVX512_INLINE void load_pairs(const double* tab, vi idx, vd* first, vd* second) {
        alignas(64) int64_t i[8];
        _mm512_store_si512(reinterpret_cast<__m512i*>(i), idx);
        vd p0 = _mm512_castpd128_pd512(_mm_loadu_pd(tab + i[0]));
        vd p1 = _mm512_castpd128_pd512(_mm_loadu_pd(tab + i[1]));
        p0 = _mm512_insertf64x2(p0, _mm_loadu_pd(tab + i[2]), 1);
        p1 = _mm512_insertf64x2(p1, _mm_loadu_pd(tab + i[3]), 1);
        p0 = _mm512_insertf64x2(p0, _mm_loadu_pd(tab + i[4]), 2);
        p1 = _mm512_insertf64x2(p1, _mm_loadu_pd(tab + i[5]), 2);
        p0 = _mm512_insertf64x2(p0, _mm_loadu_pd(tab + i[6]), 3);
        p1 = _mm512_insertf64x2(p1, _mm_loadu_pd(tab + i[7]), 3);
        *first = _mm512_maskz_unpacklo_pd(kAll, p0, p1);
        *second = _mm512_maskz_unpackhi_pd(kAll, p0, p1);
    }
};

using ops = avx512_ops;
#define SNP_LANES8 SNP_AVX512
#define SNP_LANES8_INLINE SNP_AVX512_INLINE
#include "core/vector_math_lanes8.inc"
#undef SNP_LANES8_INLINE
#undef SNP_LANES8

}  // namespace snp::detail::lanes8
