// The 4-lane forms of the pass folds: four states per vector and up to four
// vectors side by side, so that independent folds overlap their exp/log
// latencies. Each lane is one fold with the terms and order of the scalar
// form (hmm/pass_steps.cpp); the states left over by the vectors take the
// scalar form. Reached only through kLanes4PassKernels.
#include "core/vector_math_lanes.h"
#include "hmm/pass_steps.h"

namespace snp::detail {

using namespace lanes;

namespace {

// V vectors of folds; term(s, k) the k-th terms of a vector of scores s.
template <std::size_t V, class Term>
SNP_AVX2 inline void fold_lanes(const double* scores, int64_t ld, int32_t n, const Term& term,
                                __m256d* acc) {
    for (std::size_t v = 0; v < V; ++v) acc[v] = set(kLogSumStart);
    for (int32_t k = 0; k < n; ++k) {
        const double* s = scores + k * ld;
        for (std::size_t v = 0; v < V; ++v) acc[v] = logsum4(acc[v], term(_mm256_loadu_pd(s + 4 * v), k));
    }
}

// The first w - w%4 states in vectors, as many at a time as f takes.
template <class F>
SNP_AVX2 inline int32_t by_vectors(int32_t w, F f) {
    int32_t i = 0;
    for (; i + 16 <= w; i += 16) f(std::integral_constant<std::size_t, 4>{}, i);
    switch ((w - i) / 4) {
        case 3: f(std::integral_constant<std::size_t, 3>{}, i); break;
        case 2: f(std::integral_constant<std::size_t, 2>{}, i); break;
        case 1: f(std::integral_constant<std::size_t, 1>{}, i); break;
        default: break;
    }
    return w - w % 4;
}

SNP_AVX2 void forward_block_lanes4(const double* scores, int64_t ld, const double* prev, int32_t n,
                                   int32_t w, const double* emission_logs, double* next) {
    const auto term = [prev](__m256d s, int32_t k) SNP_AVX2 { return add4_in_order(s, set(prev[k])); };
    const int32_t done = by_vectors(w, [&](auto vectors, int32_t i) SNP_AVX2 {
        constexpr std::size_t V = decltype(vectors)::value;
        __m256d acc[V];
        fold_lanes<V>(scores + i, ld, n, term, acc);
        for (std::size_t v = 0; v < V; ++v)
            _mm256_storeu_pd(next + i + 4 * v,
                             add4_in_order(acc[v], _mm256_loadu_pd(emission_logs + i + 4 * v)));
    });
    if (done < w)
        forward_block_scalar(scores + done, ld, prev, n, w - done, emission_logs + done, next + done);
}

SNP_AVX2 void backward_block_lanes4(const double* scores, int64_t ld, const double* emission_logs,
                                    const double* after, int32_t n, int32_t w, double* here) {
    const auto term = [emission_logs, after](__m256d s, int32_t k) SNP_AVX2 {
        return add4_in_order(add4_in_order(set(emission_logs[k]), s), set(after[k]));
    };
    const int32_t done = by_vectors(w, [&](auto vectors, int32_t i) SNP_AVX2 {
        constexpr std::size_t V = decltype(vectors)::value;
        __m256d acc[V];
        fold_lanes<V>(scores + i, ld, n, term, acc);
        for (std::size_t v = 0; v < V; ++v) _mm256_storeu_pd(here + i + 4 * v, acc[v]);
    });
    if (done < w) backward_block_scalar(scores + done, ld, emission_logs, after, n, w - done, here + done);
}

SNP_AVX2 void posteriors_lanes4(const double* alpha, const double* beta, int32_t count, double logZ,
                                double* out) {
    const __m256d z = set(logZ), lim = set(kExpUnderflow);
    auto one = [&](__m256d al, __m256d be) SNP_AVX2 {
        const __m256d x = _mm256_sub_pd(add4_in_order(al, be), z);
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

}  // namespace

const pass_kernels kLanes4PassKernels = {forward_block_lanes4, backward_block_lanes4,
                                         viterbi_block_scalar, posteriors_lanes4};

}  // namespace snp::detail
