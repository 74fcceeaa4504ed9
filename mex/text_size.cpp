// The MEX entry point of text_size; its contract is calls/text_size.h.
#include "calls/text_size.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::text_size>(nlhs, plhs, nrhs, prhs);
}
