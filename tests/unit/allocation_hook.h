// Test-only control over every allocation made while a module runs: the
// k-th can be made to fail, and any request above a size cap is refused
// (and counted) instead of served. Include in exactly one source file of a
// test binary that is linked with malloc, calloc and realloc wrapped
// (tests/CMakeLists.txt); it also replaces the global operator new and
// delete. The stand-in host's allocations during the call are counted like
// the module's; its bookkeeping around the call is not.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

#include "mex/stand_in/harness.h"

extern "C" {
void* __real_malloc(size_t n);
void* __real_calloc(size_t n, size_t size);
void* __real_realloc(void* p, size_t n);
}

namespace allocation_hook {

constexpr long kNever = std::numeric_limits<long>::max();

struct State {
    bool armed = false;
    long countdown = kNever;  // allocations still to succeed before one fails
    size_t cap = std::numeric_limits<size_t>::max();
    long counted = 0;         // allocations seen while armed
    long oversized = 0;       // requests above the cap, refused
    size_t largest = 0;       // largest request seen
};
inline State g_state;

inline bool refuse(size_t n) {
    State& s = g_state;
    if (!s.armed) return false;
    ++s.counted;
    if (n > s.largest) s.largest = n;
    if (n > s.cap) {
        ++s.oversized;
        return true;
    }
    return s.countdown-- == 0;
}

inline void* checked_new(size_t n) {
    if (refuse(n)) throw std::bad_alloc();
    void* p = __real_malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

inline void* unchecked_new(size_t n) noexcept {
    return refuse(n) ? nullptr : __real_malloc(n ? n : 1);
}

// Calls entry with the hook armed only while it runs.
inline stand_in::Entry g_entry = nullptr;
inline long g_fail_at = kNever;
inline size_t g_cap = std::numeric_limits<size_t>::max();

inline void armed_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    struct disarm {
        ~disarm() { g_state.armed = false; }
    } guard;
    g_state = State{};
    g_state.countdown = g_fail_at;
    g_state.cap = g_cap;
    g_state.armed = true;
    g_entry(nlhs, plhs, nrhs, prhs);
}

// fail_at: index of the allocation that fails (kNever: none); cap: largest
// single request served. g_state holds the counts afterwards.
inline stand_in::Outcome call(stand_in::Entry entry, int nlhs,
                              const std::vector<const mxArray*>& inputs, long fail_at = kNever,
                              size_t cap = std::numeric_limits<size_t>::max()) {
    g_entry = entry;
    g_fail_at = fail_at;
    g_cap = cap;
    return stand_in::call(armed_entry, nlhs, inputs);
}

}  // namespace allocation_hook

extern "C" {
void* __wrap_malloc(size_t n) {
    return allocation_hook::refuse(n) ? nullptr : __real_malloc(n);
}
void* __wrap_calloc(size_t n, size_t size) {
    size_t bytes = size && n > std::numeric_limits<size_t>::max() / size
                       ? std::numeric_limits<size_t>::max()
                       : n * size;
    return allocation_hook::refuse(bytes) ? nullptr : __real_calloc(n, size);
}
void* __wrap_realloc(void* p, size_t n) {
    return allocation_hook::refuse(n) ? nullptr : __real_realloc(p, n);
}
}

// Every form that a sanitizer runtime would otherwise supply, so that
// allocation and release always pair as malloc and free.
void* operator new(size_t n) { return allocation_hook::checked_new(n); }
void* operator new[](size_t n) { return allocation_hook::checked_new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return allocation_hook::unchecked_new(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return allocation_hook::unchecked_new(n);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
