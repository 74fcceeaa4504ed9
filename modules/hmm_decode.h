// hmm_decode's failures, as the host and any binding raise them.
#pragma once

#include "modules/hmm_failures.h"

namespace snp {

inline constexpr const auto& kHmmDecodeFailures = kHmmFailures;

}  // namespace snp
