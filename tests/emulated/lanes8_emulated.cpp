// Each operation of the AVX-512 backend (core/vector_math_lanes8.h) as the
// same operation on two 4-lane halves, lane masks as bits.
#include "tests/emulated/lanes8_emulated.h"

#include "core/vector_math_lanes.h"

#define SNP_EMULATED_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace snp::detail::lanes8_emulated {

struct emulated_ops {
    struct vd {
        __m256d lo, hi;
    };
    struct vi {
        __m256i lo, hi;
    };

    static SNP_EMULATED_INLINE vd set(double v) { return {_mm256_set1_pd(v), _mm256_set1_pd(v)}; }
    static SNP_EMULATED_INLINE vi seti(int64_t v) { return {_mm256_set1_epi64x(v), _mm256_set1_epi64x(v)}; }
    static SNP_EMULATED_INLINE vd zero() { return {_mm256_setzero_pd(), _mm256_setzero_pd()}; }
    static SNP_EMULATED_INLINE vi zeroi() { return {_mm256_setzero_si256(), _mm256_setzero_si256()}; }
    static SNP_EMULATED_INLINE vd loadu(const double* p) { return {_mm256_loadu_pd(p), _mm256_loadu_pd(p + 4)}; }
    static SNP_EMULATED_INLINE void storeu(double* p, vd v) {
        _mm256_storeu_pd(p, v.lo);
        _mm256_storeu_pd(p + 4, v.hi);
    }
    static SNP_EMULATED_INLINE vd load_first(const double* p, int count) {
        alignas(32) double b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int l = 0; l < count; ++l) b[l] = p[l];
        return loadu(b);
    }
    static SNP_EMULATED_INLINE void store_first(double* p, vd v, int count) {
        alignas(32) double b[8];
        storeu(b, v);
        for (int l = 0; l < count; ++l) p[l] = b[l];
    }

    static SNP_EMULATED_INLINE vd add(vd a, vd b) { return {_mm256_add_pd(a.lo, b.lo), _mm256_add_pd(a.hi, b.hi)}; }
    static SNP_EMULATED_INLINE vd sub(vd a, vd b) { return {_mm256_sub_pd(a.lo, b.lo), _mm256_sub_pd(a.hi, b.hi)}; }
    static SNP_EMULATED_INLINE vd mul(vd a, vd b) { return {_mm256_mul_pd(a.lo, b.lo), _mm256_mul_pd(a.hi, b.hi)}; }
    static SNP_EMULATED_INLINE vd fmadd(vd a, vd b, vd c) {
        return {_mm256_fmadd_pd(a.lo, b.lo, c.lo), _mm256_fmadd_pd(a.hi, b.hi, c.hi)};
    }
    static SNP_EMULATED_INLINE vd fnmadd(vd a, vd b, vd c) {
        return {_mm256_fnmadd_pd(a.lo, b.lo, c.lo), _mm256_fnmadd_pd(a.hi, b.hi, c.hi)};
    }
    static SNP_EMULATED_INLINE vd add_in_order(vd a, vd b) {
        return {lanes::add4_in_order(a.lo, b.lo), lanes::add4_in_order(a.hi, b.hi)};
    }

    static SNP_EMULATED_INLINE vi as_i(vd v) { return {_mm256_castpd_si256(v.lo), _mm256_castpd_si256(v.hi)}; }
    static SNP_EMULATED_INLINE vd as_d(vi v) { return {_mm256_castsi256_pd(v.lo), _mm256_castsi256_pd(v.hi)}; }
    static SNP_EMULATED_INLINE vi and_i(vi a, vi b) {
        return {_mm256_and_si256(a.lo, b.lo), _mm256_and_si256(a.hi, b.hi)};
    }
    static SNP_EMULATED_INLINE vi xor_i(vi a, vi b) {
        return {_mm256_xor_si256(a.lo, b.lo), _mm256_xor_si256(a.hi, b.hi)};
    }
    static SNP_EMULATED_INLINE vi add_i(vi a, vi b) {
        return {_mm256_add_epi64(a.lo, b.lo), _mm256_add_epi64(a.hi, b.hi)};
    }
    static SNP_EMULATED_INLINE vi sub_i(vi a, vi b) {
        return {_mm256_sub_epi64(a.lo, b.lo), _mm256_sub_epi64(a.hi, b.hi)};
    }
    template <int n>
    static SNP_EMULATED_INLINE vi srli(vi a) { return {_mm256_srli_epi64(a.lo, n), _mm256_srli_epi64(a.hi, n)}; }
    template <int n>
    static SNP_EMULATED_INLINE vi slli(vi a) { return {_mm256_slli_epi64(a.lo, n), _mm256_slli_epi64(a.hi, n)}; }

    static SNP_EMULATED_INLINE unsigned bits(__m256i lo, __m256i hi) {
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(lo))) |
               static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(hi))) << 4;
    }
    static SNP_EMULATED_INLINE unsigned bits(__m256d lo, __m256d hi) {
        return bits(_mm256_castpd_si256(lo), _mm256_castpd_si256(hi));
    }
    // The lane mask of bits 0..3 of m as a vector.
    static SNP_EMULATED_INLINE __m256d lanes_of(unsigned m) {
        auto lane = [m](int l) { return -static_cast<int64_t>(m >> l & 1); };
        return _mm256_castsi256_pd(_mm256_set_epi64x(lane(3), lane(2), lane(1), lane(0)));
    }
    static SNP_EMULATED_INLINE unsigned gt_i(vi a, vi b) {
        return bits(_mm256_cmpgt_epi64(a.lo, b.lo), _mm256_cmpgt_epi64(a.hi, b.hi));
    }
    static SNP_EMULATED_INLINE unsigned eq_i(vi a, vi b) {
        return bits(_mm256_cmpeq_epi64(a.lo, b.lo), _mm256_cmpeq_epi64(a.hi, b.hi));
    }
    static SNP_EMULATED_INLINE unsigned ltu_i(vi a, vi b) {
        const vi sign = seti(INT64_MIN);
        return gt_i(xor_i(b, sign), xor_i(a, sign));
    }
    static SNP_EMULATED_INLINE unsigned gt_d(vd a, vd b) {
        return bits(_mm256_cmp_pd(a.lo, b.lo, _CMP_GT_OQ), _mm256_cmp_pd(a.hi, b.hi, _CMP_GT_OQ));
    }
    static SNP_EMULATED_INLINE unsigned lt_d(vd a, vd b) {
        return bits(_mm256_cmp_pd(a.lo, b.lo, _CMP_LT_OQ), _mm256_cmp_pd(a.hi, b.hi, _CMP_LT_OQ));
    }
    static SNP_EMULATED_INLINE unsigned nan_d(vd a) {
        return bits(_mm256_cmp_pd(a.lo, a.lo, _CMP_UNORD_Q), _mm256_cmp_pd(a.hi, a.hi, _CMP_UNORD_Q));
    }
    static SNP_EMULATED_INLINE vd blend(unsigned m, vd a, vd b) {
        return {_mm256_blendv_pd(a.lo, b.lo, lanes_of(m)), _mm256_blendv_pd(a.hi, b.hi, lanes_of(m >> 4))};
    }
    static SNP_EMULATED_INLINE vd zero_where(unsigned m, vd v) {
        return {_mm256_andnot_pd(lanes_of(m), v.lo), _mm256_andnot_pd(lanes_of(m >> 4), v.hi)};
    }
    static SNP_EMULATED_INLINE void load_pairs(const double* tab, vi idx, vd* first, vd* second) {
        lanes::load_pairs(tab, idx.lo, &first->lo, &second->lo);
        lanes::load_pairs(tab, idx.hi, &first->hi, &second->hi);
    }
};

using ops = emulated_ops;
#define SNP_LANES8 SNP_AVX2
#define SNP_LANES8_INLINE SNP_EMULATED_INLINE
#include "core/vector_math_lanes8.inc"
#include "hmm/pass_steps_lanes8.inc"
#undef SNP_LANES8_INLINE
#undef SNP_LANES8

namespace {

SNP_AVX2 void exp_n_emulated(const double* x, double* y, std::size_t n) { exp_n8(x, y, n); }
SNP_AVX2 void log_n_emulated(const double* x, double* y, std::size_t n) { log_n8(x, y, n); }
SNP_AVX2 void log_exp_plus_one_n_emulated(const double* x, double* y, std::size_t n) {
    log_exp_plus_one_n8(x, y, n);
}
SNP_AVX2 void logsum_xy_n_emulated(const double* a, const double* b, double* out, std::size_t n) {
    logsum_xy_n8(a, b, out, n);
}
SNP_AVX2 void logsum_xc_n_emulated(const double* a, double c, double* out, std::size_t n) {
    logsum_xc_n8(a, c, out, n);
}
SNP_AVX2 void forward_block_emulated(const double* scores, int64_t ld, const double* prev, int32_t n,
                                     int32_t w, const double* emission_logs, double* next) {
    forward_block8(scores, ld, prev, n, w, emission_logs, next);
}
SNP_AVX2 void backward_block_emulated(const double* scores, int64_t ld, const double* emission_logs,
                                      const double* after, int32_t n, int32_t w, double* here) {
    backward_block8(scores, ld, emission_logs, after, n, w, here);
}
SNP_AVX2 bool viterbi_block_emulated(const double* scores, int64_t ld, const double* prev, int32_t n,
                                     int32_t w, const double* emission_logs, double* next, int32_t* from) {
    return viterbi_block8(scores, ld, prev, n, w, emission_logs, next, from);
}
SNP_AVX2 void posteriors_emulated(const double* alpha, const double* beta, int32_t count, double logZ,
                                  double* out) {
    posteriors8(alpha, beta, count, logZ, out);
}

}  // namespace

const math_kernels kKernels = {exp_n_emulated, log_n_emulated, log_exp_plus_one_n_emulated,
                               logsum_xy_n_emulated, logsum_xc_n_emulated};
const pass_kernels kPassKernels = {forward_block_emulated, backward_block_emulated, viterbi_block_emulated,
                                   posteriors_emulated};

}  // namespace snp::detail::lanes8_emulated

namespace lanes8_emulated {
const snp::math_kernels& math_kernels() { return snp::detail::lanes8_emulated::kKernels; }
const snp::pass_kernels& pass_kernels() { return snp::detail::lanes8_emulated::kPassKernels; }
}  // namespace lanes8_emulated
