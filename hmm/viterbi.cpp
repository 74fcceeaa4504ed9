#include "hmm/viterbi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/interrupt.h"
#include "core/log_domain.h"
#include "core/thread_count.h"
#include "core/vector_math.h"
#include "hmm/hmm_terms.h"
#include "hmm/pass_steps.h"
#include "hmm/pass_team.h"

namespace snp {

namespace {

// A thread for each this many candidate terms (n*n*(T-1)): a term costs a
// comparison, several times less than a log-sum, so it takes more of them
// to pay for a thread.
constexpr int64_t kTermsPerThread = int64_t{1} << 18;
// Each member takes at least this many target states of a step (measured:
// fewer do not pay for the barrier a step).
constexpr int32_t kStatesPerThread = 24;

struct viterbi_context {
    const math_kernels& math;
    const pass_kernels& steps;
};

// One step of the recursion for the states of r; true when any of their
// candidates was NaN. logs is n long; only r's entries are taken.
bool viterbi_step(const hmm_args& h, const viterbi_context& c, hmm_workspace& ws, const double* table,
                  state_range r, int32_t t, double* delta, int32_t* psi) {
    const int32_t n = h.n;
    const double* prev = delta + static_cast<ptrdiff_t>(t) * n;
    double* next = delta + static_cast<ptrdiff_t>(t + 1) * n;
    int32_t* from = psi + static_cast<ptrdiff_t>(t + 1) * n;
    double* logs = ws.column.get();
    const double* em = h.emission + static_cast<ptrdiff_t>(t + 1) * n;
    if (h.log_input) {
        for (int32_t i = r.lo; i < r.hi; ++i) logs[i] = em[i];
    } else if (r.hi > r.lo) {
        c.math.log_n(em + r.lo, logs + r.lo, static_cast<std::size_t>(r.hi - r.lo));
    }
    bool nan = false;
    for (int32_t b0 = r.lo; b0 < r.hi; b0 += kScoreBlock) {
        const int32_t w = std::min(kScoreBlock, r.hi - b0);
        int64_t ld;
        const double* s = scores_of(h, table, ws, b0, w, &ld);
        nan = c.steps.viterbi_block(s, ld, prev, n, w, logs + b0, next + b0, from + b0) || nan;
    }
    return nan;
}

viterbi_context context_now() {
    const math_path path = active_math_path();
    return viterbi_context{math_kernels_for(path), pass_kernels_for(path)};
}

// The Viterbi recursion on the calling thread; true when any candidate of
// any step was NaN.
bool run_viterbi(const hmm_args& h, double* delta, int32_t* psi, hmm_workspace& ws) {
    const viterbi_context c = context_now();
    initial_column(h, delta);
    bool nan = false;
    interrupt_pacer pacer;
    for (int32_t t = 0; t + 1 < h.T; ++t) {
        pacer.add(step_work(h.n));
        fill_step_scores(h, t, ws, score_order::by_target);
        nan = viterbi_step(h, c, ws, nullptr, {0, h.n}, t, delta, psi) || nan;
    }
    return nan;
}

// Member m of the team; member 0 is the calling thread and looks for the
// host's interrupts. Its NaN finding goes to *nan.
void viterbi_member(const hmm_args& h, const viterbi_context& c, pass_team& team, int32_t m,
                    const std::atomic<bool>& stop, double* delta, int32_t* psi, bool* nan) {
    team_member me = team.member(m);
    const state_range& r = me.r;
    hmm_workspace& ws = team.own[static_cast<std::size_t>(m)];
    interrupt_pacer pacer;
    bool found = false;
    for (int32_t t = 0; t + 1 < h.T; ++t) {
        if (m == 0) pacer.add(step_work(h.n));
        if (stop.load(std::memory_order_relaxed)) break;
        if (!team.table) fill_step_scores(h, t, ws, score_order::by_target);
        found = viterbi_step(h, c, ws, team.table, r, t, delta, psi) || found;
        if (!team.after_step(me, t + 1, stop)) break;
    }
    *nan = found;
}

// The recursion on `members` threads, the calling thread one of them;
// false, with nothing left running, when not every thread could be
// started. *nan as run_viterbi returns it.
bool viterbi_on_threads(const hmm_args& h, double* delta, int32_t* psi, int32_t members, bool* nan) {
    const viterbi_context c = context_now();
    members = members_with_states(h.n, members);
    pass_team team(h, members, score_order::by_target, nullptr);
    initial_column(h, delta);
    alignas(64) std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    auto stop_all = [&] {
        stop.store(true, std::memory_order_relaxed);
        team.barrier.wake_all();
        for (std::thread& w : workers) w.join();
    };
    // Each member's finding in a bool of its own, gathered after the join.
    std::unique_ptr<bool[]> flags(new bool[static_cast<std::size_t>(members)]());
    try {
        for (int32_t m = 1; m < members; ++m)
            workers.emplace_back([&, m] { viterbi_member(h, c, team, m, stop, delta, psi, &flags[static_cast<std::size_t>(m)]); });
    } catch (...) {
        stop_all();
        return false;
    }
    try {
        viterbi_member(h, c, team, 0, stop, delta, psi, &flags[0]);
    } catch (...) {
        stop_all();
        throw;
    }
    for (std::thread& w : workers) w.join();
    bool any = false;
    for (int32_t m = 0; m < members; ++m) any = any || flags[static_cast<std::size_t>(m)];
    *nan = any;
    return true;
}

}  // namespace

void viterbi_pass(const hmm_args& h, double* delta, int32_t* psi, hmm_workspace& ws) {
    run_viterbi(h, delta, psi, ws);
}

int32_t best_final_state(const double* scores, int32_t n, double* best) {
    double top = kLogSumStart;
    int32_t arg = 0;
    for (int32_t i = 0; i < n; ++i)
        if (scores[i] > top) {
            top = scores[i];
            arg = i;
        }
    *best = top;
    return arg;
}

void trace_back(const int32_t* psi, int32_t n, int32_t T, int32_t last, double* path) {
    int32_t s = last;
    path[T - 1] = s;
    for (int32_t t = T - 2; t >= 0; --t) {
        s = psi[s + (t + 1) * n];
        path[t] = s;
    }
}

namespace detail {

int32_t viterbi_members(int32_t n, int32_t threads) {
    if (threads < 2 || n < 2 * kStatesPerThread) return 1;
    return std::min(threads, n / kStatesPerThread);
}

void viterbi_decode_threads(const hmm_args& h, double* path, double* score, int32_t members) {
    const int32_t n = h.n, T = h.T, count = n * T;
    heap_array<double> delta(malloc_double_array(count, 0.0));
    heap_array<int32_t> psi(malloc_int_array(count, 0));
    bool nan = false;
    if (members < 2 || T < 2 || !viterbi_on_threads(h, delta.get(), psi.get(), members, &nan)) {
        hmm_workspace ws = make_workspace(n, h.K, T);
        nan = run_viterbi(h, delta.get(), psi.get(), ws);
    }
    double best = kLogSumStart;
    if (n > 0) {
        const double* final_scores = delta.get() + static_cast<ptrdiff_t>(T - 1) * n;
        const int32_t last = best_final_state(final_scores, n, &best);
        trace_back(psi.get(), n, T, last, path);
        for (int32_t i = 0; i < n; ++i) nan = nan || std::isnan(final_scores[i]);
    } else {
        // No state to name: NaN, never a state number that does not exist.
        for (int32_t t = 0; t < T; ++t) path[t] = std::numeric_limits<double>::quiet_NaN();
    }
    // The strict comparisons never choose a NaN, so the search alone would
    // report the best of the other paths as if the NaN were not there.
    *score = nan ? std::numeric_limits<double>::quiet_NaN() : best;
}

}  // namespace detail

void viterbi_decode(const hmm_args& h, double* path, double* score) {
    const int64_t worth = int64_t{h.n} * h.n * (int64_t{h.T} - 1) / kTermsPerThread;
    // The members wait for each other at every step: only cores that
    // nothing else is running on at the start.
    const bool split = worth >= 2 && h.n >= 2 * kStatesPerThread;
    const int32_t threads = split ? static_cast<int32_t>(std::min<int64_t>(idle_thread_cap(), worth)) : 1;
    detail::viterbi_decode_threads(h, path, score, detail::viterbi_members(h.n, threads));
}

}  // namespace snp
