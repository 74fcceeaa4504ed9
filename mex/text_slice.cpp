// The MEX entry point of text_slice; its contract is calls/text_slice.h.
#include "calls/text_slice.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::text_slice>(nlhs, plhs, nrhs, prhs);
}
