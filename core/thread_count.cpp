#include "core/thread_count.h"

#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif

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

int32_t idle_cap_of(const char* loadavg, int32_t cap) {
    // "0.52 0.58 0.59 3/211 12345": the fourth field's runnable count.
    if (!loadavg) return cap;
    const char* p = loadavg;
    for (int field = 0; field < 3; ++field) {
        while (*p == ' ') ++p;
        if (*p == '\0') return cap;
        while (*p && *p != ' ') ++p;
    }
    while (*p == ' ') ++p;
    int64_t runnable = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9' && runnable < (int64_t{1} << 31); ++p) runnable = runnable * 10 + (*p - '0');
    if (p == digits || *p != '/' || runnable < 1) return cap;
    const int64_t idle = int64_t{cap} - (runnable - 1);
    return static_cast<int32_t>(idle < 1 ? 1 : idle);
}
}  // namespace detail

namespace {
// The cores this process may run on (taskset, cpusets), else the machine's.
unsigned usable_cores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    return std::thread::hardware_concurrency();
}
}  // namespace

int32_t thread_cap() { return detail::thread_cap_of(std::getenv("SNP_THREADS"), usable_cores()); }

int32_t idle_thread_cap() {
    const int32_t cap = thread_cap();
#if defined(__linux__)
    if (cap < 2) return cap;
    // A read of its own, no allocation, no stream: cheap beside the calls
    // that ask.
    char text[128] = {0};
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cap;
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return cap;
    return detail::idle_cap_of(text, cap);
#else
    return cap;
#endif
}

}  // namespace snp
