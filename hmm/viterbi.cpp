#include "hmm/viterbi.h"

#include <cmath>

#include "core/log_domain.h"

namespace {

// B destination states side by side, each its own strict maximum search
// over a in order.
template <int B>
void viterbi_block(const double* scores, const double* prev, int32_t n, int32_t b,
                   const double* em, const hmm_args& h, double* next, int32_t* from) {
    double best[B];
    int32_t arg[B];
    const double* col[B];
    for (int j = 0; j < B; ++j) {
        best[j] = kLogSumStart;
        arg[j] = 0;
        col[j] = scores + (b + j) * n;
    }
    for (int32_t a = 0; a < n; ++a) {
        const double x = prev[a];
        for (int j = 0; j < B; ++j) {
            const double c = col[j][a] + x;
            const bool take = c > best[j];
            best[j] = take ? c : best[j];
            arg[j] = take ? a : arg[j];
        }
    }
    for (int j = 0; j < B; ++j) {
        next[b + j] = log_form(h, em[b + j]) + best[j];
        from[b + j] = arg[j];
    }
}

constexpr int kWide = 4;

}  // namespace

void viterbi_pass(const hmm_args& h, double* delta, int32_t* psi, hmm_workspace& ws) {
    const int32_t n = h.n, T = h.T;
    const double start = std::log(1.0 / n);
    for (int32_t i = 0; i < n; ++i) delta[i] = start + log_form(h, h.emission[i]);
    for (int32_t t = 0; t + 1 < T; ++t) {
        fill_step_scores(h, t, ws);
        const double* scores = ws.scores.get();
        const double* prev = delta + t * n;
        double* next = delta + (t + 1) * n;
        int32_t* from = psi + (t + 1) * n;
        const double* em = h.emission + (t + 1) * n;
        int32_t b = 0;
        for (; b + kWide <= n; b += kWide)
            viterbi_block<kWide>(scores, prev, n, b, em, h, next, from);
        for (; b < n; ++b) viterbi_block<1>(scores, prev, n, b, em, h, next, from);
    }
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
