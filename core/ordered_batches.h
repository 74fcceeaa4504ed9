// Batches formed ahead on worker threads and taken in order on the calling
// thread: the pattern of a kernel whose per-batch terms are independent but
// whose sums must run in one order. Each batch's terms are the same bits
// whichever thread forms them, and the taking is the plain order, so the
// split changes no result.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/step_barrier.h"

namespace snp {

namespace detail {
// One pause of a wait that has lasted `spins` pauses: a spin at first, then
// a yield, so that a waiter on a machine with no core free for it does not
// hold up the thread it waits for.
inline void wait_pause(unsigned& spins) {
    if (++spins < 4096) cpu_relax();
    else std::this_thread::yield();
}
template <class Done>
void wait_until(Done done) {
    for (unsigned spins = 0; !done();) wait_pause(spins);
}
}  // namespace detail

// form(b, s) for batches b = 0 .. count-1 into slot s (0 .. slots-1), and
// take(b, s) of each in order on the calling thread. With workers > 0,
// that many threads and the calling thread share the forming, each
// claiming the next batch, at most `slots` ahead of the taking; the
// calling thread takes the next batch whenever it is ready and forms one
// otherwise (fewer workers where no thread can be had, none at all: the
// plain loop). form runs on any thread and must neither throw nor touch
// the host; take may throw (an interrupt), and the workers then stop and
// are joined before the exception leaves.
template <class Form, class Take>
void ordered_batches(int32_t count, int32_t workers, int32_t slots, Form form, Take take) {
    if (workers > 0 && slots > 1 && count > 1) {
        std::atomic<int32_t> next{0};   // the next batch to claim
        std::atomic<int32_t> taken{0};  // batches taken by the caller
        std::atomic<bool> stop{false};
        std::unique_ptr<std::atomic<int32_t>[]> ready(new std::atomic<int32_t>[static_cast<size_t>(slots)]);
        for (int32_t s = 0; s < slots; ++s) ready[static_cast<size_t>(s)].store(-1, std::memory_order_relaxed);
        auto form_into = [&](int32_t b) {
            const int32_t s = b % slots;
            form(b, s);
            ready[static_cast<size_t>(s)].store(b, std::memory_order_release);
        };
        std::vector<std::thread> pool;
        struct joiner {
            std::atomic<bool>& stop;
            std::vector<std::thread>& pool;
            ~joiner() {
                stop.store(true, std::memory_order_relaxed);
                for (std::thread& t : pool) t.join();
            }
        } join_all{stop, pool};
        auto work = [&, count, slots] {
            while (!stop.load(std::memory_order_relaxed)) {
                const int32_t b = next.fetch_add(1, std::memory_order_relaxed);
                if (b >= count) return;
                // The slot is free once the batch `slots` before is taken.
                detail::wait_until([&] {
                    return stop.load(std::memory_order_relaxed) ||
                           taken.load(std::memory_order_acquire) > b - slots;
                });
                if (stop.load(std::memory_order_relaxed)) return;
                form_into(b);
            }
        };
        pool.reserve(static_cast<size_t>(workers));
        for (int32_t w = 0; w < workers; ++w) {
            try {
                pool.emplace_back(work);
            } catch (...) {
                break;
            }
        }
        if (!pool.empty()) {
            unsigned idle = 0;
            for (int32_t t = 0; t < count;) {
                const int32_t s = t % slots;
                if (ready[static_cast<size_t>(s)].load(std::memory_order_acquire) == t) {
                    take(t, s);
                    taken.store(++t, std::memory_order_release);
                    idle = 0;
                    continue;
                }
                // Only a batch whose slot is already free: the caller never
                // waits for itself.
                int32_t b = next.load(std::memory_order_relaxed);
                if (b < count && b - slots < t &&
                    next.compare_exchange_weak(b, b + 1, std::memory_order_relaxed)) {
                    form_into(b);
                    idle = 0;
                    continue;
                }
                detail::wait_pause(idle);
            }
            return;
        }
    }
    for (int32_t b = 0; b < count; ++b) {
        form(b, 0);
        take(b, 0);
    }
}

}  // namespace snp
