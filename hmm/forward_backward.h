// Forward and backward passes in the natural-log domain over n x T tables
// (column-major, entry (i, t) at i + t*n).
#pragma once

#include <cstdint>

#include "hmm/hmm_args.h"
#include "hmm/step_scores.h"

namespace snp {

// alpha(i, 0) = initialScore; alpha(b, t+1) = logsum over a, in order, of
// transitionScore(t, a, b) + alpha(a, t), plus λ(Em(b, t+1)).
// Also leaves λ(Em(i, t)) in beta(i, t) for t >= 1, which backward_pass
// reads, so that each emission is logged once for both passes.
void forward_pass(const hmm_args& h, double* alpha, double* beta, hmm_workspace& ws);

// Expects beta as forward_pass left it (column 0 unused). beta(i, T-1) = 0;
// beta(a, t) = logsum over b, in order, of
// (λ(Em(b, t+1)) + transitionScore(t, a, b)) + beta(b, t+1).
void backward_pass(const hmm_args& h, double* beta, hmm_workspace& ws);

// out[p] = exp((alpha[p] + beta[p]) - logZ) for the count entries; an
// exponent far below the least subnormal gives +0 without the call.
void posteriors(const double* alpha, const double* beta, int32_t count, double logZ,
                double* out);

// The whole smoothing call: posteriors into post (n x T) and logZ, the
// log-likelihood, returned. alpha and beta go into the given n x T tables,
// or into scratch where those are null. Where logZ is -realmax, the fold's
// start (no path of positive likelihood), every posterior is NaN. The two
// passes run on two threads where thread_cap() allows and the work pays
// for a thread, and from 64 states on each pass also splits the target
// states of its steps over threads; the bits are the same either way.
double forward_backward(const hmm_args& h, double* post, double* alpha, double* beta);

namespace detail {
// forward_backward with the thread count given (1: the calling thread
// only), for the tests and benchmarks.
double forward_backward_threads(const hmm_args& h, double* post, double* alpha, double* beta,
                                int32_t threads);
// The threads a pass takes when a call may use `threads` (0: both passes
// on the calling thread, one after the other).
int32_t members_per_pass(int32_t n, int32_t threads);
// forward_backward with the split given: per_pass as members_per_pass
// gives it (any count >= 1 runs the two passes at once, on per_pass
// threads each, the calling thread one of the forward pass's), the
// posteriors in post_parts parts on threads of their own.
double forward_backward_split(const hmm_args& h, double* post, double* alpha, double* beta,
                              int32_t per_pass, int32_t post_parts);
}  // namespace detail

}  // namespace snp
