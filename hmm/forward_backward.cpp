#include "hmm/forward_backward.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/interrupt.h"
#include "core/log_domain.h"
#include "core/step_barrier.h"
#include "core/thread_count.h"
#include "core/vector_math.h"
#include "hmm/hmm_terms.h"
#include "hmm/pass_steps.h"
#include "hmm/pass_team.h"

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

// The one forward step: next = step t of the recursion from prev, for the
// states of r. The scores must have been made available for step t.
void forward_step(const hmm_args& h, const pass_context& c, hmm_workspace& ws, const double* table,
                  state_range r, const double* prev, const double* logs, double* next) {
    for (int32_t b0 = r.lo; b0 < r.hi; b0 += kScoreBlock) {
        const int32_t w = std::min(kScoreBlock, r.hi - b0);
        int64_t ld;
        const double* s = scores_of(h, table, ws, b0, w, &ld);
        c.steps.forward_block(s, ld, prev, h.n, w, logs + b0, next + b0);
    }
}

// The one backward step: here = step t of the recursion from after, with
// logs = λ(Em(·, t+1)), for the states of r.
void backward_step(const hmm_args& h, const pass_context& c, hmm_workspace& ws, const double* table,
                   state_range r, const double* logs, const double* after, double* here) {
    for (int32_t a0 = r.lo; a0 < r.hi; a0 += kScoreBlock) {
        const int32_t w = std::min(kScoreBlock, r.hi - a0);
        int64_t ld;
        const double* s = scores_of(h, table, ws, a0, w, &ld);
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
        forward_step(h, c, ws, nullptr, {0, n}, alpha + static_cast<ptrdiff_t>(t) * n, logs,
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
        backward_step(h, c, ws, nullptr, {0, n}, logs, here + n, here);
        std::swap(logs, logs_next);
    }
}

pass_context context_now() {
    const math_path path = active_math_path();
    return pass_context{math_kernels_for(path), pass_kernels_for(path), nullptr};
}

// A call takes a thread for each this many fold terms (n*n*(T-1)), so that
// a thread has far more work than it takes to start and join one (tens
// of microseconds): two from 2^16 terms on.
constexpr int64_t kTermsPerThread = int64_t{1} << 15;
// From this many states on, the target states of each step are split over
// the threads of a pass as well (measured: from there a member folding
// kStatesPerThread states pays for its barrier), each thread folding at
// least kStatesPerThread states.
constexpr int32_t kSplitStates = 16;
constexpr int32_t kStatesPerThread = 8;
// Posteriors are shared out in parts of at least this many entries.
constexpr int32_t kPosteriorsPerThread = int32_t{1} << 16;

// Member m of the forward team; the calling thread (caller) also looks for
// the host's interrupts.
void forward_member(const hmm_args& h, const pass_context& c, pass_team& team, int32_t m, bool caller,
                    const std::atomic<bool>& stop, double* alpha) {
    const int32_t n = h.n;
    team_member me = team.member(m);
    const state_range& r = me.r;
    hmm_workspace& ws = team.own[static_cast<std::size_t>(m)];
    double* logs = ws.column.get();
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
        if (!team.table) fill_step_scores(h, t, ws, score_order::by_target);
        forward_step(h, c, ws, team.table, r, alpha + static_cast<ptrdiff_t>(t) * n, logs,
                     alpha + static_cast<ptrdiff_t>(t + 1) * n);
        if (!team.after_step(me, t + 1, stop)) return;
    }
}

// Member m of the backward team (always a worker); beta's last column is
// set before the team starts.
void backward_member(const hmm_args& h, const pass_context& c, pass_team& team, int32_t m,
                     const std::atomic<bool>& stop, double* beta) {
    const int32_t n = h.n;
    team_member me = team.member(m);
    const state_range& r = me.r;
    hmm_workspace& ws = team.own[static_cast<std::size_t>(m)];
    double* logs = ws.column.get();
    for (int32_t t = h.T - 2; t >= 0; --t) {
        if (stop.load(std::memory_order_relaxed)) return;
        emission_logs_at(h, c, t + 1, logs);  // every state's: the fold runs over them all
        if (!team.table) fill_step_scores(h, t, ws, score_order::by_source);
        double* here = beta + static_cast<ptrdiff_t>(t) * n;
        backward_step(h, c, ws, team.table, r, logs, here + n, here);
        if (!team.after_step(me, h.T - 1 - t, stop)) return;
    }
}

// Both passes at once, the backward one on `members` workers, the forward
// one on the calling thread and members - 1 workers; false, with nothing
// left running, when not every thread could be started. post (n x T) is
// free until the posteriors: the forward pass's step table lives there,
// so that the two tables take no more than one n x T table beside it.
bool passes_on_threads(const hmm_args& h, const pass_context& c, double* alpha, double* beta,
                       double* post, int32_t members) {
    const int32_t n = h.n;
    members = members_with_states(n, members);
    pass_team fw(h, members, score_order::by_target, post);
    pass_team bw(h, members, score_order::by_source, nullptr);
    initial_column(h, alpha);
    double* last = beta + static_cast<ptrdiff_t>(h.T - 1) * n;
    for (int32_t i = 0; i < n; ++i) last[i] = 0.0;
    alignas(64) std::atomic<bool> stop{false};
    alignas(64) std::atomic<int32_t> backward_done{0};
    std::vector<std::thread> workers;
    auto stop_all = [&] {
        stop.store(true, std::memory_order_relaxed);
        fw.barrier.wake_all();
        bw.barrier.wake_all();
        for (std::thread& w : workers) w.join();
    };
    try {
        for (int32_t m = 0; m < members; ++m)
            workers.emplace_back([&, m] {
                backward_member(h, c, bw, m, stop, beta);
                backward_done.fetch_add(1, std::memory_order_release);
            });
        for (int32_t m = 1; m < members; ++m)
            workers.emplace_back([&, m] { forward_member(h, c, fw, m, false, stop, alpha); });
    } catch (...) {
        stop_all();  // no thread to be had: the caller runs both passes here
        return false;
    }
    try {
        forward_member(h, c, fw, 0, true, stop, alpha);
        // The host's interrupts are seen on this thread only: keep looking
        // while the workers finish.
        for (unsigned spins = 0; backward_done.load(std::memory_order_acquire) < members; ++spins) {
            if (spins % 1024 == 0) check_interrupt();
            if (spins < 8192) {
                cpu_relax();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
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

double forward_backward_split(const hmm_args& h, double* post, double* alpha_out, double* beta_out,
                              int32_t per_pass, int32_t post_parts) {
    const int32_t n = h.n, T = h.T, count = n * T;
    const pass_context c = context_now();
    heap_array<double> alpha_own, beta_own;
    // Every entry is written by the passes.
    if (!alpha_out) alpha_own.reset(static_cast<double*>(heap_alloc(count, sizeof(double))));
    if (!beta_out) beta_own.reset(static_cast<double*>(heap_alloc(count, sizeof(double))));
    double* alpha = alpha_out ? alpha_out : alpha_own.get();
    double* beta = beta_out ? beta_out : beta_own.get();
    if (per_pass < 1 || T < 2 || !passes_on_threads(h, c, alpha, beta, post, per_pass)) {
        hmm_workspace ws = make_workspace(n, h.K, T);
        run_forward(h, c, alpha, beta, ws);
        run_backward(h, c, beta, true, ws);
    }
    const double logZ = logsum_array(alpha + static_cast<ptrdiff_t>(T - 1) * n, n);
    if (logZ == kLogSumStart) {
        // No path has a positive likelihood: there is nothing to divide by.
        for (int32_t p = 0; p < count; ++p) post[p] = std::numeric_limits<double>::quiet_NaN();
    } else {
        // Entry by entry: any split gives the same bits.
        split_over_threads(count, std::max(1, post_parts), [&](int64_t lo, int64_t hi) {
            c.steps.posteriors(alpha + lo, beta + lo, static_cast<int32_t>(hi - lo), logZ, post + lo);
        });
    }
    return logZ;
}

int32_t members_per_pass(int32_t n, int32_t threads) {
    if (threads < 2) return 0;
    if (n < kSplitStates) return 1;
    return std::max(1, std::min(threads / 2, n / kStatesPerThread));
}

double forward_backward_threads(const hmm_args& h, double* post, double* alpha, double* beta,
                                int32_t threads) {
    const int64_t count = int64_t{h.n} * h.T;
    const int32_t parts = static_cast<int32_t>(std::min<int64_t>(threads, count / kPosteriorsPerThread));
    return forward_backward_split(h, post, alpha, beta, members_per_pass(h.n, threads), parts);
}

}  // namespace detail

double forward_backward(const hmm_args& h, double* post, double* alpha, double* beta) {
    const int64_t terms = int64_t{h.n} * h.n * (int64_t{h.T} - 1);
    const int64_t worth = terms / kTermsPerThread;
    const int32_t threads = worth < 2 ? 1 : static_cast<int32_t>(std::min<int64_t>(thread_cap(), worth));
    // The two passes never wait for each other; the members of a split
    // pass do at every step, so a split takes only cores that nothing else
    // is running on at the start.
    int32_t team = threads;
    if (h.n >= kSplitStates && threads >= 4) team = std::max(2, std::min(threads, idle_thread_cap()));
    const int64_t count = int64_t{h.n} * h.T;
    const int32_t parts = static_cast<int32_t>(std::min<int64_t>(threads, count / kPosteriorsPerThread));
    return detail::forward_backward_split(h, post, alpha, beta, detail::members_per_pass(h.n, team), parts);
}

}  // namespace snp
