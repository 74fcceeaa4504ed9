#include "hmm/viterbi.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/interrupt.h"
#include "core/log_domain.h"
#include "hmm/state_blocks.h"

namespace snp {

namespace {

// B destination states side by side, each its own strict maximum search
// over a in order.
template <int B>
void viterbi_block(const double* scores, const double* prev, int32_t n, int32_t b,
                   const double* em, const hmm_args& h, double* next, int32_t* from) {
    double best[std::size_t{B}];
    int32_t arg[std::size_t{B}];
    const double* col[std::size_t{B}];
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


}  // namespace

void viterbi_pass(const hmm_args& h, double* delta, int32_t* psi, hmm_workspace& ws) {
    const int32_t n = h.n, T = h.T;
    initial_column(h, delta);
    interrupt_pacer pacer;
    for (int32_t t = 0; t + 1 < T; ++t) {
        pacer.add(step_work(n));
        fill_step_scores(h, t, ws);
        const double* scores = ws.scores.get();
        const double* prev = delta + t * n;
        double* next = delta + (t + 1) * n;
        int32_t* from = psi + (t + 1) * n;
        const double* em = h.emission + (t + 1) * n;
        for_state_blocks(n, [&](auto width, int32_t b) {
            viterbi_block<decltype(width)::value>(scores, prev, n, b, em, h, next, from);
        });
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

void viterbi_decode(const hmm_args& h, double* path, double* score) {
    const int32_t n = h.n, T = h.T, count = n * T;
    heap_array<double> delta(malloc_double_array(count, 0.0));
    heap_array<int32_t> psi(malloc_int_array(count, 0));
    hmm_workspace ws = make_workspace(n, h.K);

    viterbi_pass(h, delta.get(), psi.get(), ws);
    double best = kLogSumStart;
    if (n > 0) {
        const int32_t last = best_final_state(delta.get() + (T - 1) * n, n, &best);
        trace_back(psi.get(), n, T, last, path);
    } else {
        // No state to name: NaN, never a state number that does not exist.
        for (int32_t t = 0; t < T; ++t) path[t] = std::numeric_limits<double>::quiet_NaN();
    }
    *score = best;
}

}  // namespace snp
