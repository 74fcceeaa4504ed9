// How many threads a call may use inside itself: the machine's cores,
// capped by the environment variable SNP_THREADS (a whole number >= 1; 1
// keeps every call on the calling thread). Read at each call, so that a
// worker process can set it for itself. Results never depend on it.
#pragma once

#include <cstdint>

namespace snp {

int32_t thread_cap();

namespace detail {
// The rule itself: env is SNP_THREADS's value (null: unset), cores the
// machine's count (0: unknown).
int32_t thread_cap_of(const char* env, unsigned cores);
}  // namespace detail

}  // namespace snp
