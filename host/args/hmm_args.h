// What hmm_smooth and hmm_decode read from their inputs: the counts of
// inputs and outputs, the class tests and the reading of the host's
// arrays. The rules on the values read are host-free, in hmm/hmm_args.h.
// The first failing test ends the call, before anything is allocated.
#pragma once

#include <cstdint>

#include "core/failure.h"
#include "hmm/hmm_args.h"
#include "host/mex_api.h"

namespace snp::host {

// A count or flag: empty or non-numeric input is refused first (Octave's
// mxGetScalar raises its own error on an empty array, MATLAB's returns 0),
// then a value whose truncation is not a 32-bit integer.
inline int32_t hmm_scalar_of(const mxArray* a) {
    if (is_empty(a) || !(mxIsNumeric(a) || mxIsLogical(a)) || mxIsComplex(a) || mxIsSparse(a))
        raise(failure::not_real_number);
    return hmm_scalar(mxGetScalar(a));
}

// max_outputs is 4 for hmm_smooth and 2 for hmm_decode.
inline hmm_args read_hmm_args(int nlhs, int nrhs, const mxArray* const prhs[], int max_outputs) {
    if (nrhs <= 4) raise(failure::too_few_inputs);
    if (nlhs > max_outputs) raise(failure::too_many_outputs);
    hmm_shapes shapes{};
    for (int i = 0; i < 3; ++i) {
        if (!is_real_double(prhs[i])) raise(failure::not_real_double);
        shapes.rows[i] = static_cast<int64_t>(rows_of(prhs[i]));
        shapes.cols[i] = static_cast<int64_t>(cols_of(prhs[i]));
    }
    hmm_args h{};
    h.emission = mxGetPr(prhs[0]);
    h.structure = mxGetPr(prhs[1]);
    h.events = mxGetPr(prhs[2]);
    h.n = hmm_scalar_of(prhs[3]);
    h.T = hmm_scalar_of(prhs[4]);
    h.log_input = nrhs == 5 ? 0 : hmm_scalar_of(prhs[5]);
    check_hmm_shapes(shapes, &h);
    return h;
}

}  // namespace snp::host
