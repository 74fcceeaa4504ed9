// The MEX entry point of text_dump; its contract is calls/text_dump.h.
#include "calls/text_dump.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::text_dump>(nlhs, plhs, nrhs, prhs);
}
