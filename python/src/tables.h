// The failure tables of the nine modules: the modules' own headers, shared
// with the Octave modules. Until a module's header exists, its rows as the
// module raises them today.
#pragma once

#include "core/failure.h"

#if __has_include("modules/lse_combine.h")
#include "modules/lse_combine.h"
#else
namespace snp {
inline constexpr failure_text kLseCombineFailures[] = {
    {failure::not_real_double, "notRealDouble", "Inputs must be real double arrays\n"},
    {failure::too_large, "tooLarge", "Input has 2^31 or more elements\n"},
    {failure::not_array, "notArray", "X is not an array\n"},
    {failure::not_feasible, "notFeasible", "The inputs are not feasible\n"},
};
}
#endif

#if __has_include("modules/allele_cost.h")
#include "modules/allele_cost.h"
#include "modules/allele_slope.h"
#else
namespace snp {
inline constexpr failure_text kAlleleCostFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "Wrong number of inputs, should be 5"},
    {failure::missing_param_fields, "missingParamFields", "Missing Fields in Param"},
    {failure::not_feasible, "notFeasible", "Input is not feasible"},
    {failure::wrong_genotype, "wrongGenotype", "Wrong genotype value"},
};
inline constexpr const failure_text (&kAlleleSlopeFailures)[4] = kAlleleCostFailures;
}
#endif

#if __has_include("modules/hmm_smooth.h")
#include "modules/hmm_decode.h"
#include "modules/hmm_smooth.h"
#else
namespace snp {
inline constexpr failure_text kHmmSmoothFailures[] = {
    {failure::too_few_inputs, "tooFewInputs", "Too few input parameters, at least 5."},
    {failure::too_many_outputs, "tooManyOutputs", "Too many output parameters"},
    {failure::dimension_mismatch, "dimensionMismatch", "Input parameter dimension mismatch."},
    {failure::not_real_double, "notRealDouble", "Inputs 1 to 3 must be real double matrices"},
    {failure::not_real_number, "notRealNumber", "Inputs 4 to 6 must be real numbers, not empty"},
    {failure::out_of_range, "outOfRange", "Inputs 4 to 6 must lie in the signed 32-bit range"},
    {failure::too_large, "tooLarge", "Input has 2^31 or more elements"},
};
inline constexpr const failure_text (&kHmmDecodeFailures)[7] = kHmmSmoothFailures;
}
#endif
