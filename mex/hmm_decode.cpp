// The MEX entry point of hmm_decode; its contract is calls/hmm_decode.h.
#include "calls/hmm_decode.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::hmm_decode>(nlhs, plhs, nrhs, prhs);
}
