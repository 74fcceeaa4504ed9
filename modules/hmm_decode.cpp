// [path, score] = hmm_decode(Em, St, Ev, n, T, isLog): the Viterbi path,
// 0-based states as doubles, and its log score. Each output is created
// only when nlhs reaches it.
#include <cstdint>
#include <limits>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/log_domain.h"
#include "hmm/hmm_prologue.h"
#include "hmm/viterbi.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

void decode(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    const hmm_args h = hmm_prologue(nlhs, nrhs, prhs, 2);
    // With no output requested every result would be thrown away.
    if (nlhs < 1) return;
    const int32_t n = h.n, T = h.T, count = n * T;
    heap_array<double> delta(malloc_double_array(count, 0.0));
    heap_array<int32_t> psi(malloc_int_array(count, 0));
    hmm_workspace ws = make_workspace(n, h.K);

    viterbi_pass(h, delta.get(), psi.get(), ws);

    plhs[0] = mxCreateDoubleMatrix(1, T, mxREAL);
    double* path = mxGetPr(plhs[0]);
    double best = kLogSumStart;
    if (n > 0) {
        const int32_t last = best_final_state(delta.get() + (T - 1) * n, n, &best);
        trace_back(psi.get(), n, T, last, path);
    } else {
        // No state to name: NaN, never a state number that does not exist.
        for (int32_t t = 0; t < T; ++t) path[t] = std::numeric_limits<double>::quiet_NaN();
    }
    if (nlhs >= 2) {
        plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[1]) = best;
    }
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("hmm_decode", [&] { decode(nlhs, plhs, nrhs, prhs); });
}
