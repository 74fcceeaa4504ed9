// The failures of the two HMM modules, which share their arguments and so
// their messages.
#pragma once

#include "core/failure.h"

namespace snp {

inline constexpr failure_text kHmmFailures[] = {
    {failure::too_few_inputs, "tooFewInputs", "Too few input parameters, at least 5."},
    {failure::too_many_outputs, "tooManyOutputs", "Too many output parameters"},
    {failure::not_real_double, "notRealDouble", "Inputs 1 to 3 must be real double matrices"},
    {failure::not_real_number, "notRealNumber", "Inputs 4 to 6 must be real numbers, not empty"},
    {failure::out_of_range, "outOfRange", "Inputs 4 to 6 must lie in the signed 32-bit range"},
    {failure::dimension_mismatch, "dimensionMismatch", "Input parameter dimension mismatch."},
    {failure::too_large, "tooLarge", "Input has 2^31 or more elements"},
};

}  // namespace snp
