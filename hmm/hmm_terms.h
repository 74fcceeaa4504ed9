// The log-domain terms of the model: the uniform start, the emission term
// of each (state, position) and the score of a step between two positions.
// All state, position and event numbers here are 0-based.
#pragma once

#include <cmath>
#include <cstdint>

#include "hmm/hmm_args.h"

namespace snp {

// λ(x): the value itself in log mode, its natural log in probability mode.
inline double log_form(const hmm_args& h, double x) {
    return h.log_input ? x : std::log(x);
}

// ln(1/n) + λ(Em(i, 0)).
double initialScore(const hmm_args& h, int32_t i);

// column[i] = initialScore(h, i) for the n states: the first column of
// every pass.
void initial_column(const hmm_args& h, double* column);

// Score of the step from state a at position t to state b at position t+1:
// total = w*λ(Ev(t, k)) + total over k = 0..K-1 from total = 0, only where
// the weight w = St(a, k*n + b) is strictly positive (a weight that is 0,
// negative or NaN neither contributes nor has its event read).
double transitionScore(const hmm_args& h, int32_t t, int32_t a, int32_t b);

}  // namespace snp
