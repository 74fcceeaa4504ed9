// The argument prologue of both HMM modules, at the host boundary (header
// only: it is compiled into each module against its own host). The first
// failing step ends the call, before anything is allocated or created.
#pragma once

#include <cstdint>

#include "hmm/hmm_args.h"
#include "host/mex_api.h"

namespace hmm_prologue_detail {

constexpr const char* kTooFew = "Too few input parameters, at least 5.";
constexpr const char* kTooMany = "Too many output parameters";
constexpr const char* kMismatch = "Input parameter dimension mismatch.";
constexpr const char* kNotRealDouble = "Inputs 1 to 3 must be real double matrices";
constexpr const char* kNotNumber = "Inputs 4 to 6 must be real numbers, not empty";
constexpr const char* kOutOfRange = "Inputs 4 to 6 must lie in the signed 32-bit range";
constexpr const char* kTooLarge = "Input has 2^31 or more elements";

// mxGetScalar of a count or flag, truncated toward zero. Empty or
// non-numeric input is refused first: Octave's mxGetScalar raises its own
// error on an empty array, MATLAB's returns 0. A value whose truncation is
// not a 32-bit integer (NaN, +-Inf, beyond +-2^31) has no defined conversion.
inline int32_t truncated_scalar(const mxArray* a) {
    if (mxIsEmpty(a) || !(mxIsNumeric(a) || mxIsLogical(a)) || mxIsComplex(a) ||
        mxIsSparse(a))
        fail("notRealNumber", kNotNumber);
    const double v = mxGetScalar(a);
    if (!(v > -2147483649.0 && v < 2147483648.0)) fail("outOfRange", kOutOfRange);
    return static_cast<int32_t>(v);
}

}  // namespace hmm_prologue_detail

// Validates the call and fills the argument record; max_outputs is 4 for
// hmm_smooth and 2 for hmm_decode.
inline hmm_args hmm_prologue(int nlhs, int nrhs, const mxArray* prhs[], int max_outputs) {
    using namespace hmm_prologue_detail;
    if (nrhs <= 4) fail("tooFewInputs", kTooFew);
    if (nlhs > max_outputs) fail("tooManyOutputs", kTooMany);
    hmm_shapes shapes{};
    for (int i = 0; i < 3; ++i) {
        if (!host::is_real_double(prhs[i])) fail("notRealDouble", kNotRealDouble);
        shapes.rows[i] = static_cast<int64_t>(mxGetM(prhs[i]));
        shapes.cols[i] = static_cast<int64_t>(mxGetN(prhs[i]));
    }
    hmm_args h{};
    h.emission = mxGetPr(prhs[0]);
    h.structure = mxGetPr(prhs[1]);
    h.events = mxGetPr(prhs[2]);
    h.n = truncated_scalar(prhs[3]);
    h.T = truncated_scalar(prhs[4]);
    h.log_input = nrhs == 5 ? 0 : truncated_scalar(prhs[5]);
    if (!checkDimension(shapes, h.n, h.T)) fail("dimensionMismatch", kMismatch);
    h.K = static_cast<int32_t>(shapes.cols[2]);  // 2 or 4 by now
    if (!hmm_sizes_fit(h.n, h.T, h.K)) fail("tooLarge", kTooLarge);
    return h;
}
