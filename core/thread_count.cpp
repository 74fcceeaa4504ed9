#include "core/thread_count.h"

#include <cstdlib>
#include <thread>

namespace snp {

namespace detail {
int32_t thread_cap_of(const char* env, unsigned cores) {
    int32_t cap = cores > 0 && cores < 4096 ? static_cast<int32_t>(cores) : 1;
    if (env && *env) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 10);
        // Not a whole number >= 1: ignored.
        if (*end == '\0' && v >= 1 && v < cap) cap = static_cast<int32_t>(v);
    }
    return cap;
}
}  // namespace detail

int32_t thread_cap() {
    return detail::thread_cap_of(std::getenv("SNP_THREADS"), std::thread::hardware_concurrency());
}

}  // namespace snp
