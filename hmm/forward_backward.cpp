#include "hmm/forward_backward.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <cstring>
#include <limits>
#include <vector>
#include <thread>
#include <utility>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/interrupt.h"
#include "core/log_domain.h"
#include "core/thread_count.h"
#include "core/vector_math.h"
#include "hmm/hmm_terms.h"
#include "hmm/pass_steps.h"

namespace snp {

namespace {

// The kernels of one call, chosen once at its start, and how a pass looks
// for a reason to stop: on the host's calling thread the interrupt pacer,
// on a worker only the flag that the calling thread raises.
struct pass_context {
    const math_kernels& math;
    const pass_kernels& steps;
    const std::atomic<bool>* stop = nullptr;
};

class pass_pacer {
public:
    explicit pass_pacer(const pass_context& c) : stop_(c.stop) {}
    // False when a worker should give up.
    bool step(int32_t n) {
        if (stop_) return !stop_->load(std::memory_order_relaxed);
        pacer_.add(step_work(n));
        return true;
    }

private:
    const std::atomic<bool>* stop_;
    interrupt_pacer pacer_;
};

// λ(Em(·, t)) into out.
void emission_logs_at(const hmm_args& h, const pass_context& c, int32_t t, double* out) {
    const double* em = h.emission + static_cast<ptrdiff_t>(t) * h.n;
    if (h.log_input) {
        for (int32_t i = 0; i < h.n; ++i) out[i] = em[i];
    } else {
        c.math.log_n(em, out, static_cast<std::size_t>(h.n));
    }
}

// The states lo .. hi-1 of one step (all of them unless the step is split
// over threads); each state's fold is the same whichever range holds it.
struct state_range {
    int32_t lo, hi;
};

// The one forward step: next = step t of the recursion from prev, for the
// states of r. The scores must have been made available for step t.
void forward_step(const hmm_args& h, const pass_context& c, hmm_workspace& ws, state_range r,
                  const double* prev, const double* logs, double* next) {
    for (int32_t b0 = r.lo; b0 < r.hi; b0 += kScoreBlock) {
        const int32_t w = std::min(kScoreBlock, r.hi - b0);
        int64_t ld;
        const double* s = score_block(h, ws, b0, w, &ld);
        c.steps.forward_block(s, ld, prev, h.n, w, logs + b0, next + b0);
    }
}

// The one backward step: here = step t of the recursion from after, with
// logs = λ(Em(·, t+1)), for the states of r.
void backward_step(const hmm_args& h, const pass_context& c, hmm_workspace& ws, state_range r,
                   const double* logs, const double* after, double* here) {
    for (int32_t a0 = r.lo; a0 < r.hi; a0 += kScoreBlock) {
        const int32_t w = std::min(kScoreBlock, r.hi - a0);
        int64_t ld;
        const double* s = score_block(h, ws, a0, w, &ld);
        c.steps.backward_block(s, ld, logs, after, h.n, w, here + a0);
    }
}

// The forward pass; the emission logs of column t+1 go to logs_out's
// column t+1 where it is given (for the backward pass to read), else to
// scratch.
void run_forward(const hmm_args& h, const pass_context& c, double* alpha, double* logs_out,
                 hmm_workspace& ws) {
    const int32_t n = h.n;
    initial_column(h, alpha);
    pass_pacer pacer(c);
    for (int32_t t = 0; t + 1 < h.T; ++t) {
        if (!pacer.step(n)) return;
        double* logs = logs_out ? logs_out + static_cast<ptrdiff_t>(t + 1) * n : ws.column.get();
        emission_logs_at(h, c, t + 1, logs);
        fill_step_scores(h, t, ws, score_order::by_target);
        forward_step(h, c, ws, {0, n}, alpha + static_cast<ptrdiff_t>(t) * n, logs,
                     alpha + static_cast<ptrdiff_t>(t + 1) * n);
    }
}

// The backward pass. With logs_in_beta, beta holds λ(Em(·, t)) in its
// columns t >= 1 as run_forward left them, each read before the column is
// overwritten; otherwise each column's logs are taken here.
void run_backward(const hmm_args& h, const pass_context& c, double* beta, bool logs_in_beta,
                  hmm_workspace& ws) {
    const int32_t n = h.n, T = h.T;
    double* logs = ws.column.get();            // λ(Em(·, t+1))
    double* logs_next = ws.next_column.get();  // λ(Em(·, t))
    double* last = beta + static_cast<ptrdiff_t>(T - 1) * n;
    if (logs_in_beta) {
        for (int32_t i = 0; i < n; ++i) logs[i] = last[i];
    } else if (T > 1) {
        emission_logs_at(h, c, T - 1, logs);
    }
    for (int32_t i = 0; i < n; ++i) last[i] = 0.0;
    pass_pacer pacer(c);
    for (int32_t t = T - 2; t >= 0; --t) {
        if (!pacer.step(n)) return;
        double* here = beta + static_cast<ptrdiff_t>(t) * n;
        if (t >= 1) {
            if (logs_in_beta) {
                for (int32_t i = 0; i < n; ++i) logs_next[i] = here[i];
            } else {
                emission_logs_at(h, c, t, logs_next);
            }
        }
        fill_step_scores(h, t, ws, score_order::by_source);
        backward_step(h, c, ws, {0, n}, logs, here + n, here);
        std::swap(logs, logs_next);
    }
}

pass_context context_now() {
    const math_path path = active_math_path();
    return pass_context{math_kernels_for(path), pass_kernels_for(path), nullptr};
}

// Below this many fold terms (n*n*(T-1)) a second thread costs more than
// it saves (measured: starting and joining one takes tens of microseconds).
constexpr int64_t kThreadedTerms = int64_t{1} << 16;
// From this many states on, the target states of each step are split over
// the threads of a pass as well (measured: one barrier a step costs less
// than the folds it shares out); each thread then folds at least
// kStatesPerThread states, and a pass takes at most kThreadsPerPass.
constexpr int32_t kSplitStates = 16;
constexpr int32_t kStatesPerThread = 8;
constexpr int32_t kThreadsPerPass = 4;

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The members of one pass meet here after each step.
class step_barrier {
public:
    explicit step_barrier(int32_t members) : members_(members) {}
    // False when stop was raised while waiting.
    bool wait(const std::atomic<bool>& stop) {
        const unsigned gen = generation_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == members_) {
            arrived_.store(0, std::memory_order_relaxed);
            generation_.store(gen + 1, std::memory_order_release);
            return true;
        }
        for (unsigned spins = 0; generation_.load(std::memory_order_acquire) == gen; ++spins) {
            if (stop.load(std::memory_order_relaxed)) return false;
            if (spins < 2048) {
                cpu_relax();
            } else {
                std::this_thread::yield();
            }
        }
        return true;
    }

private:
    alignas(64) std::atomic<int32_t> arrived_{0};
    alignas(64) std::atomic<unsigned> generation_{0};
    int32_t members_;
};

// Whether every step's event values have the bits of the first step's: then
// one step table, filled before the threads start, serves every step and
// every member, read only.
bool homogeneous(const hmm_args& h) {
    for (int32_t k = 0; k < h.K; ++k) {
        const double* ev = h.events + static_cast<ptrdiff_t>(k) * (h.T - 1);
        for (int32_t t = 1; t + 1 < h.T; ++t)
            if (std::memcmp(&ev[t], &ev[0], sizeof(double)) != 0) return false;
    }
    return true;
}

// The states of member m of `members`, in whole vectors of 4 where it can.
state_range member_states(int32_t n, int32_t members, int32_t m) {
    const int32_t per = ((n + members - 1) / members + 3) / 4 * 4;
    const int32_t lo = std::min(n, m * per), hi = std::min(n, lo + per);
    return {lo, hi};
}

// One pass shared by `members` threads.
struct pass_team {
    int32_t members;
    step_barrier barrier;
    hmm_workspace shared;             // the step table, when the chain is homogeneous
    bool use_shared;
    std::vector<hmm_workspace> own;   // each member's scratch (scores without a table, logs)

    pass_team(const hmm_args& h, int32_t m, score_order order, int32_t table_limit)
        : members(m), barrier(m), use_shared(h.T >= 2 && homogeneous(h) && h.n <= table_limit) {
        if (use_shared) {
            shared = make_workspace(h.n, h.K, table_limit);
            fill_step_scores(h, 0, shared, order);
        }
        for (int32_t i = 0; i < m; ++i) own.push_back(make_workspace(h.n, h.K, 0));
    }
};

// Member m of the forward team; the calling thread (caller) also looks for
// the host's interrupts.
void forward_member(const hmm_args& h, const pass_context& c, pass_team& team, int32_t m, bool caller,
                    const std::atomic<bool>& stop, double* alpha) {
    const int32_t n = h.n;
    const state_range r = member_states(n, team.members, m);
    hmm_workspace& mine = team.own[static_cast<std::size_t>(m)];
    hmm_workspace& ws = team.use_shared ? team.shared : mine;
    double* logs = mine.column.get();
    interrupt_pacer pacer;
    for (int32_t t = 0; t + 1 < h.T; ++t) {
        if (caller) pacer.add(step_work(n));
        if (stop.load(std::memory_order_relaxed)) return;
        const double* em = h.emission + static_cast<ptrdiff_t>(t + 1) * n;
        if (h.log_input) {
            for (int32_t i = r.lo; i < r.hi; ++i) logs[i] = em[i];
        } else if (r.hi > r.lo) {
            c.math.log_n(em + r.lo, logs + r.lo, static_cast<std::size_t>(r.hi - r.lo));
        }
        if (!team.use_shared) fill_step_scores(h, t, ws, score_order::by_target);
        forward_step(h, c, ws, r, alpha + static_cast<ptrdiff_t>(t) * n, logs,
                     alpha + static_cast<ptrdiff_t>(t + 1) * n);
        if (team.members > 1 && !team.barrier.wait(stop)) return;
    }
}

// Member m of the backward team (always a worker); beta's last column is
// set before the team starts.
void backward_member(const hmm_args& h, const pass_context& c, pass_team& team, int32_t m,
                     const std::atomic<bool>& stop, double* beta) {
    const int32_t n = h.n;
    const state_range r = member_states(n, team.members, m);
    hmm_workspace& mine = team.own[static_cast<std::size_t>(m)];
    hmm_workspace& ws = team.use_shared ? team.shared : mine;
    double* logs = mine.column.get();
    for (int32_t t = h.T - 2; t >= 0; --t) {
        if (stop.load(std::memory_order_relaxed)) return;
        emission_logs_at(h, c, t + 1, logs);  // every state's: the fold runs over them all
        if (!team.use_shared) fill_step_scores(h, t, ws, score_order::by_source);
        double* here = beta + static_cast<ptrdiff_t>(t) * n;
        backward_step(h, c, ws, r, logs, here + n, here);
        if (team.members > 1 && !team.barrier.wait(stop)) return;
    }
}

// Both passes at once, the backward one on workers, the forward one on the
// calling thread and forward_members - 1 workers; false, with nothing left
// running, when not every thread could be started.
bool passes_on_threads(const hmm_args& h, const pass_context& c, double* alpha, double* beta,
                       int32_t forward_members, int32_t backward_members) {
    const int32_t n = h.n;
    // Two step tables live at once: each only where it is no larger than
    // half an n x T table.
    pass_team fw(h, forward_members, score_order::by_target, h.T / 2);
    pass_team bw(h, backward_members, score_order::by_source, h.T / 2);
    initial_column(h, alpha);
    double* last = beta + static_cast<ptrdiff_t>(h.T - 1) * n;
    for (int32_t i = 0; i < n; ++i) last[i] = 0.0;
    alignas(64) std::atomic<bool> stop{false};
    alignas(64) std::atomic<int32_t> backward_done{0};
    std::vector<std::thread> workers;
    auto stop_all = [&] {
        stop.store(true, std::memory_order_relaxed);
        for (std::thread& w : workers) w.join();
    };
    try {
        for (int32_t m = 0; m < backward_members; ++m)
            workers.emplace_back([&, m] {
                backward_member(h, c, bw, m, stop, beta);
                backward_done.fetch_add(1, std::memory_order_release);
            });
        for (int32_t m = 1; m < forward_members; ++m)
            workers.emplace_back([&, m] { forward_member(h, c, fw, m, false, stop, alpha); });
    } catch (...) {
        stop_all();  // no thread to be had: the caller runs both passes here
        return false;
    }
    try {
        forward_member(h, c, fw, 0, true, stop, alpha);
        // The host's interrupts are seen on this thread only: keep looking
        // while the workers finish.
        while (backward_done.load(std::memory_order_acquire) < backward_members) {
            check_interrupt();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    } catch (...) {
        stop_all();
        throw;
    }
    for (std::thread& w : workers) w.join();
    return true;
}

}  // namespace

void forward_pass(const hmm_args& h, double* alpha, double* beta, hmm_workspace& ws) {
    run_forward(h, context_now(), alpha, beta, ws);
}

void backward_pass(const hmm_args& h, double* beta, hmm_workspace& ws) {
    run_backward(h, context_now(), beta, true, ws);
}

void posteriors(const double* alpha, const double* beta, int32_t count, double logZ,
                double* out) {
    context_now().steps.posteriors(alpha, beta, count, logZ, out);
}

namespace detail {

double forward_backward_threads(const hmm_args& h, double* post, double* alpha_out, double* beta_out,
                                int32_t threads) {
    const int32_t n = h.n, T = h.T, count = n * T;
    const pass_context c = context_now();
    heap_array<double> alpha_own, beta_own;
    if (!alpha_out) alpha_own.reset(malloc_double_array(count, 0.0));
    if (!beta_out) beta_own.reset(malloc_double_array(count, 0.0));
    double* alpha = alpha_out ? alpha_out : alpha_own.get();
    double* beta = beta_out ? beta_out : beta_own.get();
    // Threads per pass: one each, or, from kSplitStates states on, the
    // target states of each step split between up to half the threads each.
    int32_t per_pass = 1;
    if (n >= kSplitStates && threads >= 4)
        per_pass = std::min({threads / 2, n / kStatesPerThread, kThreadsPerPass});
    if (threads < 2 || T < 2 || !passes_on_threads(h, c, alpha, beta, per_pass, per_pass)) {
        hmm_workspace ws = make_workspace(n, h.K, T);
        run_forward(h, c, alpha, beta, ws);
        run_backward(h, c, beta, true, ws);
    }
    const double logZ = logsum_array(alpha + static_cast<ptrdiff_t>(T - 1) * n, n);
    if (logZ == kLogSumStart) {
        // No path has a positive likelihood: there is nothing to divide by.
        for (int32_t p = 0; p < count; ++p) post[p] = std::numeric_limits<double>::quiet_NaN();
    } else {
        c.steps.posteriors(alpha, beta, count, logZ, post);
    }
    return logZ;
}

}  // namespace detail

double forward_backward(const hmm_args& h, double* post, double* alpha, double* beta) {
    const int64_t terms = int64_t{h.n} * h.n * (int64_t{h.T} - 1);
    const int32_t threads = terms >= kThreadedTerms ? thread_cap() : 1;
    return detail::forward_backward_threads(h, post, alpha, beta, threads);
}

}  // namespace snp
