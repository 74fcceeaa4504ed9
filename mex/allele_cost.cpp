// The MEX entry point of allele_cost; its contract is calls/allele_cost.h.
#include "calls/allele_cost.h"
#include "mex/entry.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::calls::allele_cost>(nlhs, plhs, nrhs, prhs);
}
