// The MEX entry point of bits_slice; its contract is calls/bits_slice.h.
#include "calls/bits_slice.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::bits_slice>(nlhs, plhs, nrhs, prhs);
}
