// Viterbi recursion in the natural-log domain and the trace-back of the
// best path. Comparisons are strict: the lowest state wins a tie, and
// nothing at or below -realmax (nor NaN) is ever chosen.
#pragma once

#include <cstdint>

#include "hmm/hmm_args.h"
#include "hmm/step_scores.h"

namespace snp {

// delta(i, 0) = initialScore; delta(b, t+1) = λ(Em(b, t+1)) + the largest
// transitionScore(t, a, b) + delta(a, t), psi(b, t+1) = its state a.
// psi's first column is not written.
void viterbi_pass(const hmm_args& h, double* delta, int32_t* psi, hmm_workspace& ws);

// The state with the largest of the n scores (0 when none exceeds -realmax),
// and that score (-realmax then) in *best.
int32_t best_final_state(const double* scores, int32_t n, double* best);

// path[T-1] = last, path[t] = psi(path[t+1], t+1), as doubles.
void trace_back(const int32_t* psi, int32_t n, int32_t T, int32_t last, double* path);

// The whole decoding call: the best path into path (T doubles, 0-based
// states; NaN everywhere when there is no state) and its score (-realmax
// when no path exceeds it) into *score. A NaN among the candidates of any
// step or among the final scores makes the score NaN; the path is the one
// the strict search found among the others.
// The recursion's target states are split over threads where the work
// pays for them; the result is the same either way.
void viterbi_decode(const hmm_args& h, double* path, double* score);

namespace detail {
// The threads the recursion takes when a call may use `threads`.
int32_t viterbi_members(int32_t n, int32_t threads);
// viterbi_decode on `members` threads (1: the calling thread only), for the
// tests and benchmarks.
void viterbi_decode_threads(const hmm_args& h, double* path, double* score, int32_t members);
}  // namespace detail

}  // namespace snp
