// The MEX entry point of vcf_slice; its contract is calls/vcf_slice.h.
#include "calls/vcf_slice.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::vcf_slice>(nlhs, plhs, nrhs, prhs);
}
