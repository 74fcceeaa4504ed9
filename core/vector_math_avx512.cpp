// The array forms of the 8-lane exp/log (core/vector_math_lanes8.h). Only the
// functions marked SNP_AVX512 contain 512-bit code; everything else in this
// unit (and every inline function it pulls in) stays baseline x86-64.
#include "core/vector_math_avx512.h"

#include "core/vector_math_lanes8.h"

namespace snp::detail {

namespace {

SNP_AVX512 void exp_n_avx512(const double* x, double* y, std::size_t n) { lanes8::exp_n8(x, y, n); }
SNP_AVX512 void log_n_avx512(const double* x, double* y, std::size_t n) { lanes8::log_n8(x, y, n); }
SNP_AVX512 void log_exp_plus_one_n_avx512(const double* x, double* y, std::size_t n) {
    lanes8::log_exp_plus_one_n8(x, y, n);
}
SNP_AVX512 void logsum_xy_n_avx512(const double* a, const double* b, double* out, std::size_t n) {
    lanes8::logsum_xy_n8(a, b, out, n);
}
SNP_AVX512 void logsum_xc_n_avx512(const double* a, double c, double* out, std::size_t n) {
    lanes8::logsum_xc_n8(a, c, out, n);
}

}  // namespace

const math_kernels kLanes8Kernels = {exp_n_avx512, log_n_avx512, log_exp_plus_one_n_avx512,
                                     logsum_xy_n_avx512, logsum_xc_n_avx512};

}  // namespace snp::detail
