// [gradient, hessian] = allele_slope(X, genotype, coef, W, Param): first and
// second derivatives of allele_cost with respect to the coordinates of every
// candidate slot, paternal slots first.
#include "modules/allele_slope.h"

#include "host/args/genotype_args.h"
#include "host/entry.h"
#include "host/mex_api.h"
#include "model/genotype_slope.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::host::run_entry("allele_slope", snp::kAlleleSlopeFailures, [&] {
        const snp::host::genotype_call c =
            snp::host::read_genotype_call(nrhs, prhs, snp::genotype_result::slope);
        // The results are the accumulators, zero-filled by the host; should
        // anything fail after this, the host frees them with the call. The
        // host gives a second slot only when two outputs were asked for;
        // without it the Hessian is neither formed nor created.
        snp::genotype_slope(&c.dims, c.inputs(), [&](int32_t n) {
            plhs[0] = mxCreateDoubleMatrix(static_cast<mwSize>(n), 1, mxREAL);
            if (nlhs < 2) return snp::slope_accumulators{mxGetPr(plhs[0]), nullptr};
            plhs[1] = mxCreateDoubleMatrix(static_cast<mwSize>(n), static_cast<mwSize>(n), mxREAL);
            return snp::slope_accumulators{mxGetPr(plhs[0]), mxGetPr(plhs[1])};
        });
    });
}
