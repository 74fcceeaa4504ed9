// One step of the forward and backward passes, four target states per
// vector and up to four vectors side by side, for n >= 4 and only when
// vector_math_on(). Each lane is one fold with the terms and order of the
// scalar blocks (hmm/forward_backward.cpp), so the results keep their bits.
// Both cover the states 0 .. n - n%4 - 1; the caller folds the rest.
#pragma once

#include <cstdint>

namespace snp::detail {

// next[b] = (logsum over a of S(a, b) + prev[a]) + emission_logs[b]
void forward_step_avx2(const double* scores, const double* prev, int32_t n,
                       const double* emission_logs, double* next);
// here[a] = logsum over b of (emission_logs[b] + S(a, b)) + after[b]
void backward_step_avx2(const double* scores, const double* emission_logs, const double* after,
                        int32_t n, double* here);
// out[p] = x < underflow ? +0 : exp(x), x = (alpha[p] + beta[p]) - logZ
void posteriors_avx2(const double* alpha, const double* beta, int32_t count, double logZ,
                     double underflow, double* out);

}  // namespace snp::detail
