// hmm_smooth's failures, as the host and any binding raise them.
#pragma once

#include "modules/hmm_failures.h"

namespace snp {

inline constexpr const auto& kHmmSmoothFailures = kHmmFailures;

}  // namespace snp
