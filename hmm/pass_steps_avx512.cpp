// The 8-lane forms of the pass folds (hmm/pass_steps_lanes8.inc over the
// AVX-512 backend of core/vector_math_lanes8.h). Reached only through
// kLanes8PassKernels.
#include "core/vector_math_lanes8.h"
#include "hmm/pass_steps.h"

namespace snp::detail {

namespace lanes8 {
#define SNP_LANES8 SNP_AVX512
#define SNP_LANES8_INLINE SNP_AVX512_INLINE
#include "hmm/pass_steps_lanes8.inc"
#undef SNP_LANES8_INLINE
#undef SNP_LANES8
}  // namespace lanes8

namespace {

SNP_AVX512 void forward_block_avx512(const double* scores, int64_t ld, const double* prev, int32_t n,
                                     int32_t w, const double* emission_logs, double* next) {
    lanes8::forward_block8(scores, ld, prev, n, w, emission_logs, next);
}
SNP_AVX512 void backward_block_avx512(const double* scores, int64_t ld, const double* emission_logs,
                                      const double* after, int32_t n, int32_t w, double* here) {
    lanes8::backward_block8(scores, ld, emission_logs, after, n, w, here);
}
SNP_AVX512 bool viterbi_block_avx512(const double* scores, int64_t ld, const double* prev, int32_t n,
                                     int32_t w, const double* emission_logs, double* next, int32_t* from) {
    return lanes8::viterbi_block8(scores, ld, prev, n, w, emission_logs, next, from);
}
SNP_AVX512 void posteriors_avx512(const double* alpha, const double* beta, int32_t count, double logZ,
                                  double* out) {
    lanes8::posteriors8(alpha, beta, count, logZ, out);
}

}  // namespace

const pass_kernels kLanes8PassKernels = {forward_block_avx512, backward_block_avx512, viterbi_block_avx512,
                                         posteriors_avx512};

}  // namespace snp::detail
