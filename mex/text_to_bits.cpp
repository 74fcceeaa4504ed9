// The MEX entry point of text_to_bits; its contract is calls/text_to_bits.h.
#include "calls/text_to_bits.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::text_to_bits>(nlhs, plhs, nrhs, prhs);
}
