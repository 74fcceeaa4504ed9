// The MEX entry point of allele_slope; its contract is calls/allele_slope.h.
#include "calls/allele_slope.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::allele_slope>(nlhs, plhs, nrhs, prhs);
}
