// The meeting point of threads that share out each step of a recursion
// (the target states of an HMM step): none starts step t+1 before all have
// finished step t.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace snp {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

// The members of one team meet here after each step. Each member
// publishes how many steps it has finished on a cache line of its own and
// waits until every other member has published as many: one store and a
// read of each other line a step, no read-modify-write, and nobody waits
// for a last arrival to release the others. A member kept waiting longer
// than `spins` pauses (the machine busy with other work, a member
// descheduled) sleeps instead of spinning, so that the late one can have
// the core. waited_ns() is the time all members have spent waiting.
class step_barrier {
public:
    // At least about 50 us of spinning (2048 pauses), far longer than a
    // balanced wait of a short step.
    static constexpr unsigned kLeastSpins = 2048;

    explicit step_barrier(int32_t members, unsigned spins = kLeastSpins)
        : members_(members), spins_(std::max(spins, kLeastSpins)),
          slots_(static_cast<std::size_t>(std::max(members, 1))) {}
    // False when stop was raised while waiting.
    bool wait(int32_t m, int32_t done, const std::atomic<bool>& stop) {
        slot& mine = slots_[static_cast<std::size_t>(m)];
        mine.steps.store(done, std::memory_order_seq_cst);
        // Paired with the sleeper's count and second look (both seq_cst):
        // either it sees this step or this sees it asleep.
        if (sleepers_.load(std::memory_order_seq_cst) > 0) {
            std::lock_guard<std::mutex> hold(lock_);
            woken_.notify_all();
        }
        bool waited = false;
        std::chrono::steady_clock::time_point start;
        for (int32_t j = 0; j < members_; ++j) {
            if (j == m) continue;
            const std::atomic<int32_t>& other = slots_[static_cast<std::size_t>(j)].steps;
            for (unsigned spins = 0; other.load(std::memory_order_acquire) < done; ++spins) {
                if (!waited) {
                    waited = true;
                    start = std::chrono::steady_clock::now();
                }
                if (stop.load(std::memory_order_relaxed)) return false;
                if (spins < spins_) {
                    cpu_relax();
                } else {
                    sleep_until(other, done, stop);
                }
            }
        }
        // Seen by the others with this member's next count.
        if (waited) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now() - start).count();
            mine.waited_ns.store(mine.waited_ns.load(std::memory_order_relaxed) + ns, std::memory_order_relaxed);
        }
        return true;
    }

    int64_t waited_ns() const {
        int64_t sum = 0;
        for (const slot& s : slots_) sum += s.waited_ns.load(std::memory_order_relaxed);
        return sum;
    }

    // Wakes every sleeper, for stop to be seen.
    void wake_all() {
        std::lock_guard<std::mutex> hold(lock_);
        woken_.notify_all();
    }

private:
    void sleep_until(const std::atomic<int32_t>& other, int32_t done, const std::atomic<bool>& stop) {
        std::unique_lock<std::mutex> hold(lock_);
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        // The timeout only bounds how late a missed stop is seen.
        woken_.wait_for(hold, std::chrono::milliseconds(2), [&] {
            return other.load(std::memory_order_seq_cst) >= done || stop.load(std::memory_order_relaxed);
        });
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }

    // 64 bytes each, so that no two members' lines are one (without an
    // over-aligned type, whose allocation needs a newer C++ runtime).
    struct slot {
        std::atomic<int32_t> steps{0};
        std::atomic<int64_t> waited_ns{0};
        char pad[64 - 2 * sizeof(std::atomic<int64_t>)];
    };
    int32_t members_;
    unsigned spins_;
    std::vector<slot> slots_;
    alignas(64) std::atomic<int32_t> sleepers_{0};
    std::mutex lock_;
    std::condition_variable woken_;
};

}  // namespace snp
