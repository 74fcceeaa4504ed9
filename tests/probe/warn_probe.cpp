// The warning probe (warn_probe.h) as a MEX module.
#include "mex/entry.h"
#include "tests/probe/warn_probe.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<snp::probe::warn_probe>(nlhs, plhs, nrhs, prhs);
}
