// The argument set shared by hmm_smooth and hmm_decode and its shape
// checks; the model's terms are in hmm/hmm_terms.h. All state, position and
// event numbers here are 0-based.
#pragma once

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

}  // namespace snp
