// For tests of a call interrupted while its worker threads run: a probe
// that reports an interrupt from its fire_at-th look on and counts the
// looks made off the calling thread, and the process's thread count.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace interrupt_watch {

struct probe_state {
    std::thread::id caller;
    std::atomic<int> looks{0}, fire_at{0}, foreign{0};
};
inline probe_state& state() {
    static probe_state s;
    return s;
}
// The probe to install; begin() first, on the calling thread, and arm(at)
// before each call.
inline bool probe() {
    probe_state& s = state();
    if (std::this_thread::get_id() != s.caller) s.foreign.fetch_add(1);
    return s.looks.fetch_add(1) >= s.fire_at.load();
}
inline void begin() {
    probe_state& s = state();
    s.caller = std::this_thread::get_id();
    s.foreign = 0;
}
inline void arm(int at) {
    state().looks = 0;
    state().fire_at = at;
}
inline int foreign_looks() { return state().foreign.load(); }

inline int threads_now() {
    int count = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Threads: %d", &count) == 1) break;
        std::fclose(f);
    }
    return count;
}

// A joined thread's task can linger in the kernel for a moment after join
// returns (seen on a one-CPU machine); one never joined stays.
inline int threads_settled(int want) {
    for (int i = 0; i < 2000 && threads_now() != want; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return threads_now();
}

}  // namespace interrupt_watch
