#include "hmm/forward_backward.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/interrupt.h"
#include "core/log_domain.h"
#include "core/vector_math.h"
#include "hmm/pass_steps_avx2.h"
#include "hmm/state_blocks.h"

namespace snp {

namespace {

// B folds of one step side by side (see hmm/state_blocks.h).
template <int B>
void forward_block(const double* scores, const double* prev, int32_t n, int32_t b,
                   const double* emission_logs, double* next) {
    double acc[std::size_t{B}];
    const double* col[std::size_t{B}];
    for (int j = 0; j < B; ++j) {
        acc[j] = kLogSumStart;
        col[j] = scores + (b + j) * n;
    }
    for (int32_t a = 0; a < n; ++a) {
        const double x = prev[a];
        for (int j = 0; j < B; ++j) acc[j] = logsum_xy(acc[j], col[j][a] + x);
    }
    for (int j = 0; j < B; ++j) next[b + j] = acc[j] + emission_logs[b + j];
}

template <int B>
void backward_block(const double* rows, int64_t ld, const double* emission_logs, const double* after,
                    int32_t n, int32_t a, double* here) {
    double acc[std::size_t{B}];
    for (int j = 0; j < B; ++j) acc[j] = kLogSumStart;
    for (int32_t b = 0; b < n; ++b) {
        const double e = emission_logs[b], y = after[b];
        const double* s = rows + a + b * ld;
        for (int j = 0; j < B; ++j) acc[j] = logsum_xy(acc[j], (e + s[j]) + y);
    }
    for (int j = 0; j < B; ++j) here[a + j] = acc[j];
}


// exp(x) < 2^-1075, half the least subnormal, below this: it rounds to +0.
// (ln 2^-1075 = -745.133...; the margin covers the libm's error.)
constexpr double kExpUnderflow = -746.0;

// Below this many states a step's folds are too few to fill vectors.
constexpr int32_t kVectorStates = 4;

}  // namespace

void forward_pass(const hmm_args& h, double* alpha, double* beta, hmm_workspace& ws) {
    const int32_t n = h.n, T = h.T;
    initial_column(h, alpha);
    interrupt_pacer pacer;
    for (int32_t t = 0; t + 1 < T; ++t) {
        pacer.add(step_work(n));
        fill_step_scores(h, t, ws);
        const double* prev = alpha + t * n;
        double* next = alpha + (t + 1) * n;
        double* emission_logs = beta + (t + 1) * n;
        const double* em = h.emission + (t + 1) * n;
        if (h.log_input) {
            for (int32_t b = 0; b < n; ++b) emission_logs[b] = em[b];
        } else {
            log_n(em, emission_logs, static_cast<std::size_t>(n));
        }
        const bool vector = n >= kVectorStates && vector_math_on();
        for (int32_t b0 = 0; b0 < n; b0 += kScoreBlock) {
            const int32_t w = std::min(kScoreBlock, n - b0);
            const double* cols = score_columns(h, ws, b0, w);
            const int32_t done =
                vector ? detail::forward_block_avx2(cols, prev, n, w, emission_logs + b0, next + b0) : 0;
            for_state_blocks(w - done, [&](auto width, int32_t j) {
                forward_block<decltype(width)::value>(cols, prev, n, done + j, emission_logs + b0,
                                                      next + b0);
            });
        }
    }
}

void backward_pass(const hmm_args& h, double* beta, hmm_workspace& ws) {
    const int32_t n = h.n, T = h.T;
    double* logs = ws.column.get();       // λ(Em(·, t+1))
    double* logs_next = ws.next_column.get();  // λ(Em(·, t)), saved before beta(·, t) is written
    double* last = beta + (T - 1) * n;
    for (int32_t i = 0; i < n; ++i) {
        logs[i] = last[i];
        last[i] = 0.0;
    }
    interrupt_pacer pacer;
    for (int32_t t = T - 2; t >= 0; --t) {
        pacer.add(step_work(n));
        fill_step_scores(h, t, ws);
        double* here = beta + t * n;
        const double* after = beta + (t + 1) * n;
        if (t >= 1)
            for (int32_t i = 0; i < n; ++i) logs_next[i] = here[i];
        const bool vector = n >= kVectorStates && vector_math_on();
        for (int32_t a0 = 0; a0 < n; a0 += kScoreBlock) {
            const int32_t w = std::min(kScoreBlock, n - a0);
            int64_t ld;
            const double* rows = score_rows(h, ws, a0, w, &ld);
            const int32_t done =
                vector ? detail::backward_block_avx2(rows, ld, logs, after, n, w, here + a0) : 0;
            for_state_blocks(w - done, [&](auto width, int32_t i) {
                backward_block<decltype(width)::value>(rows, ld, logs, after, n, done + i, here + a0);
            });
        }
        std::swap(logs, logs_next);
    }
}

namespace {

// λ(Em(·, t)) into out.
void emission_logs_of(const hmm_args& h, int32_t t, double* out) {
    const double* em = h.emission + static_cast<ptrdiff_t>(t) * h.n;
    if (h.log_input) {
        for (int32_t i = 0; i < h.n; ++i) out[i] = em[i];
    } else {
        log_n(em, out, static_cast<std::size_t>(h.n));
    }
}

// forward_pass and backward_pass at once, step t of the one beside step
// T-2-t of the other, each fold with its own terms and order: the same
// alpha and beta. Each pass takes its own emission logs (the same bits) and
// its own step scores; a step table only where two of them are no larger
// than one n x T table.
void both_passes(const hmm_args& h, double* alpha, double* beta) {
    const int32_t n = h.n, T = h.T;
    hmm_workspace fw = make_workspace(n, h.K, T / 2), bw = make_workspace(n, h.K, T / 2);
    double* forward_logs = fw.column.get();
    double* backward_logs = bw.column.get();
    initial_column(h, alpha);
    double* last = beta + static_cast<ptrdiff_t>(T - 1) * n;
    for (int32_t i = 0; i < n; ++i) last[i] = 0.0;
    interrupt_pacer pacer;
    for (int32_t s = 0; s + 1 < T; ++s) {
        pacer.add(2 * step_work(n));
        const int32_t tf = s, tb = T - 2 - s;
        fill_step_scores(h, tf, fw);
        fill_step_scores(h, tb, bw);
        emission_logs_of(h, tf + 1, forward_logs);
        emission_logs_of(h, tb + 1, backward_logs);
        const double* prev = alpha + static_cast<ptrdiff_t>(tf) * n;
        double* next = alpha + static_cast<ptrdiff_t>(tf + 1) * n;
        const double* after = beta + static_cast<ptrdiff_t>(tb + 1) * n;
        double* here = beta + static_cast<ptrdiff_t>(tb) * n;
        for (int32_t c0 = 0; c0 < n; c0 += kScoreBlock) {
            const int32_t w = std::min(kScoreBlock, n - c0);
            const double* cols = score_columns(h, fw, c0, w);
            int64_t ld;
            const double* rows = score_rows(h, bw, c0, w, &ld);
            const int32_t done = detail::both_blocks_avx2(cols, prev, forward_logs + c0, next + c0, rows,
                                                          ld, backward_logs, after, n, w, here + c0);
            for_state_blocks(w - done, [&](auto width, int32_t j) {
                forward_block<decltype(width)::value>(cols, prev, n, done + j, forward_logs + c0,
                                                      next + c0);
                backward_block<decltype(width)::value>(rows, ld, backward_logs, after, n, done + j,
                                                       here + c0);
            });
        }
    }
}

}  // namespace

void posteriors(const double* alpha, const double* beta, int32_t count, double logZ,
                double* out) {
    if (vector_math_on()) return detail::posteriors_avx2(alpha, beta, count, logZ, kExpUnderflow, out);
    for (int32_t p = 0; p < count; ++p) {
        const double x = (alpha[p] + beta[p]) - logZ;
        out[p] = x < kExpUnderflow ? 0.0 : std::exp(x);
    }
}

double forward_backward(const hmm_args& h, double* post, double* alpha_out, double* beta_out) {
    const int32_t n = h.n, T = h.T, count = n * T;
    heap_array<double> alpha_own, beta_own;
    if (!alpha_out) alpha_own.reset(malloc_double_array(count, 0.0));
    if (!beta_out) beta_own.reset(malloc_double_array(count, 0.0));
    double* alpha = alpha_out ? alpha_out : alpha_own.get();
    double* beta = beta_out ? beta_out : beta_own.get();
    // From 16 states on, one pass alone has folds enough to keep the
    // vector units busy.
    if (n >= kVectorStates && n < kScoreBlock && vector_math_on()) {
        both_passes(h, alpha, beta);
    } else {
        hmm_workspace ws = make_workspace(n, h.K, T);
        forward_pass(h, alpha, beta, ws);
        backward_pass(h, beta, ws);
    }
    const double logZ = logsum_array(alpha + (T - 1) * n, n);
    posteriors(alpha, beta, count, logZ, post);
    return logZ;
}

}  // namespace snp
