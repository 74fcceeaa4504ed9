// The failures of the two genotype modules, which share their arguments
// and so their messages.
#pragma once

#include "core/failure.h"

namespace snp {

inline constexpr failure_text kGenotypeFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "Wrong number of inputs, should be 5"},
    {failure::missing_param_fields, "missingParamFields", "Missing Fields in Param"},
    {failure::not_feasible, "notFeasible", "Input is not feasible"},
    {failure::wrong_genotype, "wrongGenotype", "Wrong genotype value"},
};

}  // namespace snp
