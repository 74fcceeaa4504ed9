// The inputs of hmm_smooth and hmm_decode, which share them and so their
// checks and messages. The rules on the values read are host-free, in
// hmm/hmm_args.h. The first failing test ends the call, before anything is
// allocated.
#pragma once

#include "calls/inputs.h"
#include "hmm/hmm_args.h"

namespace snp::calls {

enum { IN_EMISSION, IN_STRUCTURE, IN_EVENTS, IN_N, IN_T, IN_LOG_FLAG, IN_HMM_END };

inline constexpr failure_text kHmmFailures[] = {
    {failure::too_few_inputs, "tooFewInputs", "Too few input parameters, at least 5."},
    {failure::too_many_outputs, "tooManyOutputs", "Too many output parameters"},
    {failure::not_real_double, "notRealDouble", "Inputs 1 to 3 must be real double matrices"},
    {failure::not_real_number, "notRealNumber", "Inputs 4 to 6 must be real numbers, not empty"},
    {failure::out_of_range, "outOfRange", "Inputs 4 to 6 must lie in the signed 32-bit range"},
    {failure::dimension_mismatch, "dimensionMismatch", "Input parameter dimension mismatch."},
    {failure::too_large, "tooLarge", "Input has 2^31 or more elements"},
};

// A count or flag: empty or non-numeric input is refused first, then a
// value whose truncation is not a 32-bit integer.
template <class View>
int32_t hmm_scalar_of(View& v, arg a) {
    double value;
    if (!v.number(a, &value)) raise(failure::not_real_number);
    return hmm_scalar(value);
}

// max_outputs is 4 for hmm_smooth and 2 for hmm_decode.
template <class View>
hmm_args read_hmm_args(View& v, int max_outputs) {
    if (v.inputs() <= 4) raise(failure::too_few_inputs);
    if (v.outputs() > max_outputs) raise(failure::too_many_outputs);
    hmm_shapes shapes{};
    for (int i = IN_EMISSION; i <= IN_EVENTS; ++i) {
        if (!v.is_real_double(i)) raise(failure::not_real_double);
        shapes.rows[i] = v.rows(i);
        shapes.cols[i] = v.cols(i);
    }
    hmm_args h{};
    h.n = hmm_scalar_of(v, IN_N);
    h.T = hmm_scalar_of(v, IN_T);
    h.log_input = v.inputs() == 5 ? 0 : hmm_scalar_of(v, IN_LOG_FLAG);
    check_hmm_shapes(shapes, &h);
    h.emission = v.doubles(IN_EMISSION);
    h.structure = v.doubles(IN_STRUCTURE);
    h.events = v.doubles(IN_EVENTS);
    return h;
}

}  // namespace snp::calls
