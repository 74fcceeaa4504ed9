#include "hmm/forward_backward.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/interrupt.h"
#include "core/log_domain.h"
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
void backward_block(const double* scores, const double* emission_logs, const double* after,
                    int32_t n, int32_t a, double* here) {
    double acc[std::size_t{B}];
    for (int j = 0; j < B; ++j) acc[j] = kLogSumStart;
    for (int32_t b = 0; b < n; ++b) {
        const double e = emission_logs[b], y = after[b];
        const double* s = scores + a + b * n;
        for (int j = 0; j < B; ++j) acc[j] = logsum_xy(acc[j], (e + s[j]) + y);
    }
    for (int j = 0; j < B; ++j) here[a + j] = acc[j];
}


// exp(x) < 2^-1075, half the least subnormal, below this: it rounds to +0.
// (ln 2^-1075 = -745.133...; the margin covers the libm's error.)
constexpr double kExpUnderflow = -746.0;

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
        for (int32_t b = 0; b < n; ++b) emission_logs[b] = log_form(h, em[b]);
        const double* scores = ws.scores.get();
        for_state_blocks(n, [&](auto width, int32_t b) {
            forward_block<decltype(width)::value>(scores, prev, n, b, emission_logs, next);
        });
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
        const double* scores = ws.scores.get();
        for_state_blocks(n, [&](auto width, int32_t a) {
            backward_block<decltype(width)::value>(scores, logs, after, n, a, here);
        });
        std::swap(logs, logs_next);
    }
}

void posteriors(const double* alpha, const double* beta, int32_t count, double logZ,
                double* out) {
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
    hmm_workspace ws = make_workspace(n, h.K);

    forward_pass(h, alpha, beta, ws);
    backward_pass(h, beta, ws);
    const double logZ = logsum_array(alpha + (T - 1) * n, n);
    posteriors(alpha, beta, count, logZ, post);
    return logZ;
}

}  // namespace snp
