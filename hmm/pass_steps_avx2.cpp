#include "hmm/pass_steps_avx2.h"

#include "core/vector_math_lanes.h"

namespace snp::detail {

using namespace lanes;

namespace {

// V vectors (4V target states) folded side by side: the folds are
// independent, so their exp/log latencies overlap.
template <std::size_t V>
SNP_AVX2 inline void forward_states(const double* cols, const double* prev, int32_t n,
                                    const double* emission_logs, double* next) {
    __m256d acc[V];
    for (std::size_t v = 0; v < V; ++v) acc[v] = set(kLogSumStart);
    const std::size_t stride = static_cast<std::size_t>(n);
    const __m256i lane_offsets = _mm256_set_epi64x(3 * int64_t{n}, 2 * int64_t{n}, n, 0);
    for (int32_t a = 0; a < n; ++a) {
        const __m256d x = set(prev[a]);
        const double* base = cols + a;
        for (std::size_t v = 0; v < V; ++v) {
            const __m256d s = _mm256_i64gather_pd(base + 4 * v * stride, lane_offsets, 8);
            acc[v] = logsum4(acc[v], _mm256_add_pd(s, x));
        }
    }
    for (std::size_t v = 0; v < V; ++v)
        _mm256_storeu_pd(next + 4 * v, _mm256_add_pd(acc[v], _mm256_loadu_pd(emission_logs + 4 * v)));
}

template <std::size_t V>
SNP_AVX2 inline void backward_states(const double* rows, int64_t ld, const double* emission_logs,
                                     const double* after, int32_t n, double* here) {
    __m256d acc[V];
    for (std::size_t v = 0; v < V; ++v) acc[v] = set(kLogSumStart);
    for (int32_t b = 0; b < n; ++b) {
        const __m256d e = set(emission_logs[b]), y = set(after[b]);
        const double* s = rows + b * ld;
        for (std::size_t v = 0; v < V; ++v)
            acc[v] = logsum4(acc[v], _mm256_add_pd(_mm256_add_pd(e, _mm256_loadu_pd(s + 4 * v)), y));
    }
    for (std::size_t v = 0; v < V; ++v) _mm256_storeu_pd(here + 4 * v, acc[v]);
}

// A forward block and a backward block of V vectors each in one loop: both
// folds run n terms, and the two passes are independent, so twice the folds
// overlap.
template <std::size_t V>
SNP_AVX2 inline void both_states(const double* cols, const double* prev, const double* forward_logs,
                                 double* next, const double* rows, int64_t ld,
                                 const double* backward_logs, const double* after, int32_t n,
                                 double* here) {
    __m256d fa[V], ba[V];
    for (std::size_t v = 0; v < V; ++v) fa[v] = ba[v] = set(kLogSumStart);
    const std::size_t stride = static_cast<std::size_t>(n);
    const __m256i lane_offsets = _mm256_set_epi64x(3 * int64_t{n}, 2 * int64_t{n}, n, 0);
    for (int32_t k = 0; k < n; ++k) {
        const __m256d x = set(prev[k]);
        const __m256d e = set(backward_logs[k]), y = set(after[k]);
        const double* base = cols + k;
        const double* s = rows + k * ld;
        for (std::size_t v = 0; v < V; ++v) {
            const __m256d sf = _mm256_i64gather_pd(base + 4 * v * stride, lane_offsets, 8);
            fa[v] = logsum4(fa[v], _mm256_add_pd(sf, x));
            ba[v] = logsum4(ba[v], _mm256_add_pd(_mm256_add_pd(e, _mm256_loadu_pd(s + 4 * v)), y));
        }
    }
    for (std::size_t v = 0; v < V; ++v) {
        _mm256_storeu_pd(next + 4 * v, _mm256_add_pd(fa[v], _mm256_loadu_pd(forward_logs + 4 * v)));
        _mm256_storeu_pd(here + 4 * v, ba[v]);
    }
}

}  // namespace

SNP_AVX2 int32_t both_blocks_avx2(const double* cols, const double* prev, const double* forward_logs,
                                  double* next, const double* rows, int64_t ld,
                                  const double* backward_logs, const double* after, int32_t n,
                                  int32_t w, double* here) {
    switch (w / 4) {
        // more than 2 + 2 vectors of folds at once spill registers
        case 4:
            both_states<2>(cols, prev, forward_logs, next, rows, ld, backward_logs, after, n, here);
            both_states<2>(cols + 8 * int64_t{n}, prev, forward_logs + 8, next + 8, rows + 8, ld,
                           backward_logs, after, n, here + 8);
            break;
        case 3:
            both_states<2>(cols, prev, forward_logs, next, rows, ld, backward_logs, after, n, here);
            both_states<1>(cols + 8 * int64_t{n}, prev, forward_logs + 8, next + 8, rows + 8, ld,
                           backward_logs, after, n, here + 8);
            break;
        case 2: both_states<2>(cols, prev, forward_logs, next, rows, ld, backward_logs, after, n, here); break;
        case 1: both_states<1>(cols, prev, forward_logs, next, rows, ld, backward_logs, after, n, here); break;
        default: return 0;
    }
    return w - w % 4;
}

SNP_AVX2 int32_t forward_block_avx2(const double* cols, const double* prev, int32_t n, int32_t w,
                                    const double* emission_logs, double* next) {
    switch (w / 4) {
        case 4: forward_states<4>(cols, prev, n, emission_logs, next); break;
        case 3: forward_states<3>(cols, prev, n, emission_logs, next); break;
        case 2: forward_states<2>(cols, prev, n, emission_logs, next); break;
        case 1: forward_states<1>(cols, prev, n, emission_logs, next); break;
        default: return 0;
    }
    return w - w % 4;
}

SNP_AVX2 int32_t backward_block_avx2(const double* rows, int64_t ld, const double* emission_logs,
                                     const double* after, int32_t n, int32_t w, double* here) {
    switch (w / 4) {
        case 4: backward_states<4>(rows, ld, emission_logs, after, n, here); break;
        case 3: backward_states<3>(rows, ld, emission_logs, after, n, here); break;
        case 2: backward_states<2>(rows, ld, emission_logs, after, n, here); break;
        case 1: backward_states<1>(rows, ld, emission_logs, after, n, here); break;
        default: return 0;
    }
    return w - w % 4;
}

SNP_AVX2 void posteriors_avx2(const double* alpha, const double* beta, int32_t count, double logZ,
                              double underflow, double* out) {
    const __m256d z = set(logZ), lim = set(underflow);
    auto one = [&](__m256d al, __m256d be) SNP_AVX2 {
        const __m256d x = _mm256_sub_pd(_mm256_add_pd(al, be), z);
        const __m256d under = _mm256_cmp_pd(x, lim, _CMP_LT_OQ);
        // lanes that underflow: any value of the fast path, result +0
        return _mm256_andnot_pd(under, exp4(_mm256_blendv_pd(x, set(-1.0), under)));
    };
    int32_t p = 0;
    for (; p + 4 <= count; p += 4)
        _mm256_storeu_pd(out + p, one(_mm256_loadu_pd(alpha + p), _mm256_loadu_pd(beta + p)));
    if (p < count) {
        alignas(32) double ba[4] = {0, 0, 0, 0}, bb[4] = {0, 0, 0, 0};
        for (int32_t j = p; j < count; ++j) ba[j - p] = alpha[j], bb[j - p] = beta[j];
        _mm256_store_pd(ba, one(_mm256_load_pd(ba), _mm256_load_pd(bb)));
        for (int32_t j = p; j < count; ++j) out[j] = ba[j - p];
    }
}

}  // namespace snp::detail
