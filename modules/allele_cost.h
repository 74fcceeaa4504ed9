// allele_cost's failures, as the host and any binding raise them.
#pragma once

#include "modules/genotype_failures.h"

namespace snp {

inline constexpr const auto& kAlleleCostFailures = kGenotypeFailures;

}  // namespace snp
