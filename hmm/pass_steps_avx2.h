// A block of the forward and backward steps, four target states per vector
// and the block's vectors side by side, for n >= 4 and only when
// vector_math_on(). Each lane is one fold with the terms and order of the
// scalar blocks (hmm/forward_backward.cpp), so the results keep their bits.
// Each covers the first w - w%4 states of its block and returns that count;
// the caller folds the rest.
#pragma once

#include <cstdint>

namespace snp::detail {

// For j < w (w <= 16), with S(a, b0 + j) at cols[a + j*n]:
// next[j] = (logsum over a of S(a, b0 + j) + prev[a]) + emission_logs[j]
int32_t forward_block_avx2(const double* cols, const double* prev, int32_t n, int32_t w,
                           const double* emission_logs, double* next);
// For i < w (w <= 16), with S(a0 + i, b) at rows[i + b*ld]:
// here[i] = logsum over b of (emission_logs[b] + S(a0 + i, b)) + after[b]
int32_t backward_block_avx2(const double* rows, int64_t ld, const double* emission_logs,
                            const double* after, int32_t n, int32_t w, double* here);
// forward_block_avx2 and backward_block_avx2 of the same w in one loop.
int32_t both_blocks_avx2(const double* cols, const double* prev, const double* forward_logs,
                         double* next, const double* rows, int64_t ld, const double* backward_logs,
                         const double* after, int32_t n, int32_t w, double* here);
// out[p] = x < underflow ? +0 : exp(x), x = (alpha[p] + beta[p]) - logZ
void posteriors_avx2(const double* alpha, const double* beta, int32_t count, double logZ,
                     double underflow, double* out);

}  // namespace snp::detail
