// The MEX entry point of bed_slice; its contract is calls/bed_slice.h.
#include "calls/bed_slice.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::bed_slice>(nlhs, plhs, nrhs, prhs);
}
