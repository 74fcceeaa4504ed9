// [post, logZ, alpha, beta] = hmm_smooth(Em, St, Ev, n, T, isLog):
// forward-backward in the natural-log domain. Each output is created only
// when nlhs reaches it.
#include <cstdint>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/log_domain.h"
#include "hmm/forward_backward.h"
#include "hmm/hmm_prologue.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

mxArray* create_table(mxArray*& slot, int32_t n, int32_t T) {
    slot = mxCreateDoubleMatrix(n, T, mxREAL);
    return slot;
}

void smooth(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    const hmm_args h = hmm_prologue(nlhs, nrhs, prhs, 4);
    // With no output requested every result would be thrown away.
    if (nlhs < 1) return;
    const int32_t n = h.n, T = h.T, count = n * T;
    heap_array<double> alpha(malloc_double_array(count, 0.0));
    heap_array<double> beta(malloc_double_array(count, 0.0));
    hmm_workspace ws = make_workspace(n, h.K);

    forward_pass(h, alpha.get(), beta.get(), ws);
    backward_pass(h, beta.get(), ws);

    mxArray* post = create_table(plhs[0], n, T);
    const double logZ = logsum_array(alpha.get() + (T - 1) * n, n);
    posteriors(alpha.get(), beta.get(), count, logZ, mxGetPr(post));
    if (nlhs >= 2) {
        plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[1]) = logZ;
    }
    if (nlhs >= 3) array_copy(alpha.get(), count, mxGetPr(create_table(plhs[2], n, T)));
    if (nlhs >= 4) array_copy(beta.get(), count, mxGetPr(create_table(plhs[3], n, T)));
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("hmm_smooth", [&] { smooth(nlhs, plhs, nrhs, prhs); });
}
