#include "hmm/pass_steps_avx2.h"

#include "core/vector_math_lanes.h"

namespace snp::detail {

using namespace lanes;

namespace {

// V vectors (4V target states from b) folded side by side: the folds are
// independent, so their exp/log latencies overlap.
template <int V>
SNP_AVX2 inline void forward_states(const double* scores, const double* prev, int32_t n, int32_t b,
                                    const double* emission_logs, double* next) {
    __m256d acc[V];
    for (int v = 0; v < V; ++v) acc[v] = set(kLogSumStart);
    const std::size_t stride = static_cast<std::size_t>(n);
    const __m256i lane_offsets = _mm256_set_epi64x(3 * int64_t{n}, 2 * int64_t{n}, n, 0);
    for (int32_t a = 0; a < n; ++a) {
        const __m256d x = set(prev[a]);
        const double* base = scores + a + static_cast<std::size_t>(b) * stride;
        for (int v = 0; v < V; ++v) {
            const __m256d s = _mm256_i64gather_pd(base + 4 * v * stride, lane_offsets, 8);
            acc[v] = logsum4(acc[v], _mm256_add_pd(s, x));
        }
    }
    for (int v = 0; v < V; ++v)
        _mm256_storeu_pd(next + b + 4 * v,
                         _mm256_add_pd(acc[v], _mm256_loadu_pd(emission_logs + b + 4 * v)));
}

template <int V>
SNP_AVX2 inline void backward_states(const double* scores, const double* emission_logs,
                                     const double* after, int32_t n, int32_t a, double* here) {
    __m256d acc[V];
    for (int v = 0; v < V; ++v) acc[v] = set(kLogSumStart);
    const std::size_t stride = static_cast<std::size_t>(n);
    for (int32_t b = 0; b < n; ++b) {
        const __m256d e = set(emission_logs[b]), y = set(after[b]);
        const double* s = scores + a + static_cast<std::size_t>(b) * stride;
        for (int v = 0; v < V; ++v)
            acc[v] = logsum4(acc[v], _mm256_add_pd(_mm256_add_pd(e, _mm256_loadu_pd(s + 4 * v)), y));
    }
    for (int v = 0; v < V; ++v) _mm256_storeu_pd(here + a + 4 * v, acc[v]);
}

}  // namespace

SNP_AVX2 void forward_step_avx2(const double* scores, const double* prev, int32_t n,
                                const double* emission_logs, double* next) {
    int32_t b = 0;
    for (; b + 16 <= n; b += 16) forward_states<4>(scores, prev, n, b, emission_logs, next);
    for (; b + 4 <= n; b += 4) forward_states<1>(scores, prev, n, b, emission_logs, next);
}

SNP_AVX2 void backward_step_avx2(const double* scores, const double* emission_logs,
                                 const double* after, int32_t n, double* here) {
    int32_t a = 0;
    for (; a + 16 <= n; a += 16) backward_states<4>(scores, emission_logs, after, n, a, here);
    for (; a + 4 <= n; a += 4) backward_states<1>(scores, emission_logs, after, n, a, here);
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
