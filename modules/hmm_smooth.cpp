// [post, logZ, alpha, beta] = hmm_smooth(Em, St, Ev, n, T, isLog):
// forward-backward in the natural-log domain. Each output is created only
// when nlhs reaches it.
#include "modules/hmm_smooth.h"

#include "hmm/forward_backward.h"
#include "host/args/hmm_args.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

double* create(mxArray*& slot, int32_t rows, int32_t cols) {
    slot = mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
    return mxGetPr(slot);
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::host::run_entry("hmm_smooth", snp::kHmmSmoothFailures, [&] {
        const snp::hmm_args h = snp::host::read_hmm_args(nlhs, nrhs, prhs, 4);
        // With no output requested every result would be thrown away.
        if (nlhs < 1) return;
        // The tables asked for are the kernel's own tables: no copies.
        double* post = create(plhs[0], h.n, h.T);
        double* log_z = nlhs >= 2 ? create(plhs[1], 1, 1) : nullptr;
        double* alpha = nlhs >= 3 ? create(plhs[2], h.n, h.T) : nullptr;
        double* beta = nlhs >= 4 ? create(plhs[3], h.n, h.T) : nullptr;
        const double z = snp::forward_backward(h, post, alpha, beta);
        if (log_z) *log_z = z;
    });
}
