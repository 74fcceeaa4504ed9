#include "hmm/viterbi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/interrupt.h"
#include "core/log_domain.h"
#include "core/vector_math.h"
#include "hmm/hmm_terms.h"
#include "hmm/pass_steps.h"

namespace snp {

namespace {

// The Viterbi recursion; true when any candidate of any step was NaN.
bool run_viterbi(const hmm_args& h, double* delta, int32_t* psi, hmm_workspace& ws) {
    const int32_t n = h.n, T = h.T;
    const math_path path = active_math_path();
    const math_kernels& math = math_kernels_for(path);
    const pass_kernels& steps = pass_kernels_for(path);
    initial_column(h, delta);
    bool nan = false;
    interrupt_pacer pacer;
    for (int32_t t = 0; t + 1 < T; ++t) {
        pacer.add(step_work(n));
        fill_step_scores(h, t, ws, score_order::by_target);
        const double* prev = delta + static_cast<ptrdiff_t>(t) * n;
        double* next = delta + static_cast<ptrdiff_t>(t + 1) * n;
        int32_t* from = psi + static_cast<ptrdiff_t>(t + 1) * n;
        // The emission logs go into the column first, the sums beside them.
        double* logs = ws.column.get();
        const double* em = h.emission + static_cast<ptrdiff_t>(t + 1) * n;
        if (h.log_input) {
            for (int32_t i = 0; i < n; ++i) logs[i] = em[i];
        } else {
            math.log_n(em, logs, static_cast<std::size_t>(n));
        }
        for (int32_t b0 = 0; b0 < n; b0 += kScoreBlock) {
            const int32_t w = std::min(kScoreBlock, n - b0);
            int64_t ld;
            const double* s = score_block(h, ws, b0, w, &ld);
            nan = steps.viterbi_block(s, ld, prev, n, w, logs + b0, next + b0, from + b0) || nan;
        }
    }
    return nan;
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

void viterbi_decode(const hmm_args& h, double* path, double* score) {
    const int32_t n = h.n, T = h.T, count = n * T;
    heap_array<double> delta(malloc_double_array(count, 0.0));
    heap_array<int32_t> psi(malloc_int_array(count, 0));
    hmm_workspace ws = make_workspace(n, h.K, T);

    bool nan = run_viterbi(h, delta.get(), psi.get(), ws);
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

}  // namespace snp
