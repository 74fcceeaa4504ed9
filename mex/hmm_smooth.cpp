// The MEX entry point of hmm_smooth; its contract is calls/hmm_smooth.h.
#include "calls/hmm_smooth.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::hmm_smooth>(nlhs, plhs, nrhs, prhs);
}
