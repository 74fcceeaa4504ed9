// The MEX entry point of bed_info; its contract is calls/bed_info.h.
#include "calls/bed_info.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::bed_info>(nlhs, plhs, nrhs, prhs);
}
