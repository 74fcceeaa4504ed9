#include "hmm/forward_backward.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <limits>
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

// The one forward step: next = step t of the recursion from prev.
void forward_step(const hmm_args& h, const pass_context& c, int32_t t, hmm_workspace& ws,
                  const double* prev, const double* logs, double* next) {
    fill_step_scores(h, t, ws, score_order::by_target);
    for (int32_t b0 = 0; b0 < h.n; b0 += kScoreBlock) {
        const int32_t w = std::min(kScoreBlock, h.n - b0);
        int64_t ld;
        const double* s = score_block(h, ws, b0, w, &ld);
        c.steps.forward_block(s, ld, prev, h.n, w, logs + b0, next + b0);
    }
}

// The one backward step: here = step t of the recursion from after, with
// logs = λ(Em(·, t+1)).
void backward_step(const hmm_args& h, const pass_context& c, int32_t t, hmm_workspace& ws,
                   const double* logs, const double* after, double* here) {
    fill_step_scores(h, t, ws, score_order::by_source);
    for (int32_t a0 = 0; a0 < h.n; a0 += kScoreBlock) {
        const int32_t w = std::min(kScoreBlock, h.n - a0);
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
        forward_step(h, c, t, ws, alpha + static_cast<ptrdiff_t>(t) * n, logs,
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
        backward_step(h, c, t, ws, logs, here + n, here);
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

// Both passes, the backward one on a worker thread; false, with nothing
// computed, when no thread could be started.
bool both_passes_threaded(const hmm_args& h, const pass_context& c, double* alpha, double* beta) {
    const int32_t n = h.n;
    // Two step tables live at once: each only where it is no larger than
    // half an n x T table.
    hmm_workspace fw = make_workspace(n, h.K, h.T / 2), bw = make_workspace(n, h.K, h.T / 2);
    // Lines of their own: the worker reads stop at every step.
    alignas(64) std::atomic<bool> stop{false};
    alignas(64) std::atomic<bool> done{false};
    pass_context worker_context{c.math, c.steps, &stop};
    std::thread worker;
    try {
        worker = std::thread([&] {
            run_backward(h, worker_context, beta, false, bw);
            done.store(true, std::memory_order_release);
        });
    } catch (...) {
        return false;  // no thread to be had: the caller runs both here
    }
    auto stop_worker = [&] {
        stop.store(true, std::memory_order_relaxed);
        worker.join();
    };
    try {
        run_forward(h, c, alpha, nullptr, fw);
        // The host's interrupts are seen on this thread only: keep looking
        // while the worker finishes.
        while (!done.load(std::memory_order_acquire)) {
            check_interrupt();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    } catch (...) {
        stop_worker();
        throw;
    }
    worker.join();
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
    if (threads < 2 || T < 2 || !both_passes_threaded(h, c, alpha, beta)) {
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
    const int32_t threads = terms >= kThreadedTerms ? std::min(thread_cap(), 2) : 1;
    return detail::forward_backward_threads(h, post, alpha, beta, threads);
}

}  // namespace snp
