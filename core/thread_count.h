// How many threads a call may use inside itself: the machine's cores,
// capped by the environment variable SNP_THREADS (a whole number >= 1; 1
// keeps every call on the calling thread). Read at each call, so that a
// worker process can set it for itself. Results never depend on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace snp {

int32_t thread_cap();

// For work whose threads wait for each other at every step: thread_cap(),
// less the threads of other work running on the machine at this moment
// (never below 1), so that no member of such a team has to share a core.
// On Linux from the count of runnable threads in /proc/loadavg; elsewhere
// thread_cap().
int32_t idle_thread_cap();

namespace detail {
// The rule itself: env is SNP_THREADS's value (null: unset), cores the
// machine's count (0: unknown).
int32_t thread_cap_of(const char* env, unsigned cores);
// cap less the others running as loadavg (the text of /proc/loadavg,
// whose runnable count includes the caller) shows them; cap where the
// text has no such count.
int32_t idle_cap_of(const char* loadavg, int32_t cap);
}  // namespace detail

// f(lo, hi) over 0 .. count-1 in up to `parts` consecutive ranges, the
// first on the calling thread, the others on threads of their own (run here
// where no thread can be had). For work whose elements are independent, so
// that the split changes no result; f must not touch the host.
template <class F>
void split_over_threads(int64_t count, int32_t parts, F f) {
    parts = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(parts, count)));
    const int64_t per = (count + parts - 1) / parts;
    std::vector<std::thread> workers;
    int64_t started = per;  // the first range is the caller's
    for (int32_t p = 1; p < parts && started < count; ++p, started += per) {
        const int64_t lo = started, hi = std::min(count, lo + per);
        try {
            workers.emplace_back([f, lo, hi] { f(lo, hi); });
        } catch (...) {
            break;  // the rest below, on this thread
        }
    }
    f(0, std::min(count, per));
    if (started < count) f(started, count);
    for (std::thread& w : workers) w.join();
}

}  // namespace snp
