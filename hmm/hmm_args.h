// The argument set shared by hmm_smooth and hmm_decode, its shape check and
// the log-domain terms of the model: the uniform start, the emission term of
// each (state, position) and the score of a step between two positions.
// All state, position and event numbers here are 0-based.
#pragma once

#include <cmath>
#include <cstdint>

namespace snp {

struct hmm_args {
    const double* emission;   // Em, n x T (log of it in log mode)
    const double* structure;  // St, n x (K*n): K blocks of n x n weights
    const double* events;     // Ev, (T-1) x K (log of it in log mode)
    int32_t K;
    int32_t n;
    int32_t T;
    int32_t log_input;  // 0: probability mode, else log mode
};

// Row and column counts of inputs 1 to 3, as the host gives them (64-bit,
// so that no product below wraps; a host extent beyond int64 is given as
// any value above 2^31).
struct hmm_shapes {
    int64_t rows[3];
    int64_t cols[3];
};

// True exactly when input 1 is n x T, input 2 is n x (K*n) and input 3 is
// (T-1) x K with K = 2 or 4.
bool checkDimension(const hmm_shapes& s, int32_t n, int32_t T);

// The element counts n*T, K*n*n and (T-1)*K all below 2^31, as every offset
// of the kernels assumes.
bool hmm_sizes_fit(int32_t n, int32_t T, int32_t K);

// Input 4, 5 or 6 (n, T, the log flag) truncated toward zero; raises
// failure::out_of_range for a value whose truncation is no int32. A host
// reader tests each input's class, then its value, in input order.
int32_t hmm_scalar(double value);

// The shape rules for a record whose pointers, n, T and log_input are set:
// raises failure::dimension_mismatch, then failure::too_large; sets K.
void check_hmm_shapes(const hmm_shapes& shapes, hmm_args* h);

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
