// lse_combine's failures, as the host and any binding raise them.
#pragma once

#include "core/failure.h"

namespace snp {

inline constexpr failure_text kLseCombineFailures[] = {
    {failure::not_real_double, "notRealDouble", "Inputs must be real double arrays\n"},
    {failure::too_large, "tooLarge", "Input has 2^31 or more elements\n"},
    {failure::not_array, "notArray", "X is not an array\n"},
    {failure::not_feasible, "notFeasible", "The inputs are not feasible\n"},
};

}  // namespace snp
