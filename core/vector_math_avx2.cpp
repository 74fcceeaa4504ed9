// The array forms of the 4-lane exp/log (core/vector_math_lanes.h). Only the
// functions marked SNP_AVX2 contain AVX2 code; everything else in this unit
// (and every inline function it pulls in) stays baseline x86-64.
#include "core/vector_math_lanes.h"

namespace snp::detail {

using namespace lanes;

namespace {

// Applies f to whole vectors and to the tail through a padded buffer.
template <class F>
SNP_AVX2 inline void map1(const double* x, double* y, std::size_t n, double pad, F f) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(y + i, f(_mm256_loadu_pd(x + i)));
    if (i < n) {
        alignas(32) double buf[4] = {pad, pad, pad, pad};
        for (std::size_t j = i; j < n; ++j) buf[j - i] = x[j];
        _mm256_store_pd(buf, f(_mm256_load_pd(buf)));
        for (std::size_t j = i; j < n; ++j) y[j] = buf[j - i];
    }
}

struct exp_op {
    SNP_AVX2 __m256d operator()(__m256d v) const { return exp4(v); }
};
struct log_op {
    SNP_AVX2 __m256d operator()(__m256d v) const { return log4(v); }
};
struct log_exp_plus_one_op {
    SNP_AVX2 __m256d operator()(__m256d v) const { return log_exp_plus_one4(v); }
};
struct logsum_constant_op {
    __m256d c;
    SNP_AVX2 __m256d operator()(__m256d v) const { return logsum4(v, c); }
};

}  // namespace

SNP_AVX2 void exp_n_avx2(const double* x, double* y, std::size_t n) {
    map1(x, y, n, 1.0, exp_op{});
}

SNP_AVX2 void log_n_avx2(const double* x, double* y, std::size_t n) {
    map1(x, y, n, 2.0, log_op{});
}

SNP_AVX2 void log_exp_plus_one_n_avx2(const double* x, double* y, std::size_t n) {
    map1(x, y, n, -1.0, log_exp_plus_one_op{});
}

SNP_AVX2 void logsum_xc_n_avx2(const double* a, double c, double* out, std::size_t n) {
    map1(a, out, n, c, logsum_constant_op{set(c)});
}

SNP_AVX2 void logsum_xy_n_avx2(const double* a, const double* b, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(out + i, logsum4(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i)));
    if (i < n) {
        alignas(32) double ba[4] = {0, 0, 0, 0}, bb[4] = {0, 0, 0, 0};
        for (std::size_t j = i; j < n; ++j) ba[j - i] = a[j], bb[j - i] = b[j];
        _mm256_store_pd(ba, logsum4(_mm256_load_pd(ba), _mm256_load_pd(bb)));
        for (std::size_t j = i; j < n; ++j) out[j] = ba[j - i];
    }
}

const math_kernels kLanes4Kernels = {exp_n_avx2, log_n_avx2, log_exp_plus_one_n_avx2,
                                     logsum_xy_n_avx2, logsum_xc_n_avx2};

}  // namespace snp::detail
