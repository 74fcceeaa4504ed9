// The MEX entry point of lse_combine; its contract is calls/lse_combine.h.
#include "calls/lse_combine.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::lse_combine>(nlhs, plhs, nrhs, prhs);
}
