// The folds of one step of a pass, over a block of w <= kScoreBlock states
// whose scores sit at [i + k*ld] (hmm/step_scores.h): one table of them per
// path, chosen by the math_path of the call. Every form gives each fold the
// terms and the order of the scalar form, so the results keep their bits
// whichever runs.
#pragma once

#include <cstdint>

#include "core/vector_math.h"

namespace snp {

// exp(x) < 2^-1075, half the least subnormal, below this: it rounds to +0.
// (ln 2^-1075 = -745.133...; the margin covers the libm's error.)
constexpr double kExpUnderflow = -746.0;

struct pass_kernels {
    // next[i] = (logsum over k, in order, of S(k, first + i) + prev[k]) + emission_logs[i]
    void (*forward_block)(const double* scores, int64_t ld, const double* prev, int32_t n, int32_t w,
                          const double* emission_logs, double* next);
    // here[i] = logsum over k, in order, of (emission_logs[k] + S(first + i, k)) + after[k]
    void (*backward_block)(const double* scores, int64_t ld, const double* emission_logs,
                           const double* after, int32_t n, int32_t w, double* here);
    // next[i] = emission_logs[i] + the largest S(k, first + i) + prev[k]
    // (strictly larger than -realmax and than every earlier k), from[i] =
    // that k (0 when none); true when any of those candidates was NaN.
    bool (*viterbi_block)(const double* scores, int64_t ld, const double* prev, int32_t n, int32_t w,
                          const double* emission_logs, double* next, int32_t* from);
    // out[p] = x < kExpUnderflow ? +0 : exp(x), x = (alpha[p] + beta[p]) - logZ
    void (*posteriors)(const double* alpha, const double* beta, int32_t count, double logZ, double* out);
};

const pass_kernels& pass_kernels_for(math_path path);

namespace detail {
// The scalar forward and backward blocks with the shortcut, for the lanes'
// remainders.
void forward_block_scalar(const double* scores, int64_t ld, const double* prev, int32_t n, int32_t w,
                          const double* emission_logs, double* next);
void backward_block_scalar(const double* scores, int64_t ld, const double* emission_logs,
                           const double* after, int32_t n, int32_t w, double* here);
bool viterbi_block_scalar(const double* scores, int64_t ld, const double* prev, int32_t n, int32_t w,
                          const double* emission_logs, double* next, int32_t* from);
// The 4-lane table (hmm/pass_steps_avx2.cpp), returned only once the guard passed.
extern const pass_kernels kLanes4PassKernels;
// The 8-lane table (hmm/pass_steps_avx512.cpp), returned only where lanes8_available().
extern const pass_kernels kLanes8PassKernels;
}  // namespace detail

}  // namespace snp
