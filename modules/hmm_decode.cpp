// [path, score] = hmm_decode(Em, St, Ev, n, T, isLog): the Viterbi path,
// 0-based states as doubles, and its log score. Each output is created
// only when nlhs reaches it.
#include "modules/hmm_decode.h"

#include "hmm/viterbi.h"
#include "host/args/hmm_args.h"
#include "host/entry.h"
#include "host/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::host::run_entry("hmm_decode", snp::kHmmDecodeFailures, [&] {
        const snp::hmm_args h = snp::host::read_hmm_args(nlhs, nrhs, prhs, 2);
        // With no output requested every result would be thrown away.
        if (nlhs < 1) return;
        plhs[0] = mxCreateDoubleMatrix(1, static_cast<mwSize>(h.T), mxREAL);
        double score = 0.0;
        snp::viterbi_decode(h, mxGetPr(plhs[0]), &score);
        if (nlhs >= 2) {
            plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
            *mxGetPr(plhs[1]) = score;
        }
    });
}
