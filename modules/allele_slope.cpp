// [gradient, hessian] = allele_slope(X, genotype, coef, W, Param): first and
// second derivatives of allele_cost with respect to the coordinates of every
// candidate slot, paternal slots first.
#include "host/entry.h"
#include "host/mex_api.h"
#include "model/genotype_slope.h"
#include "model/host_args.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("allele_slope", [&] {
        if (!model_host::checkDimensions(nrhs, prhs)) fail("notFeasible", kNotFeasible);
        const model_dims dims = model_host::readModelDims(prhs[4]);
        // The Hessian's N x N offsets are 32-bit.
        if (!derivativeSizesFit(&dims)) fail("notFeasible", kNotFeasible);
        const model_host::model_views views = model_host::makeViews(prhs, &dims);
        checkGenotypes(views.genotype, dims.nSnp);

        const int32_t slots = dims.nPaternal + dims.nMaternal;
        const int32_t n = slots * dims.nDim;
        // The results are the accumulators, zero-filled by the host; should
        // anything fail after this, the host frees them with the call. The
        // host gives a second slot only when two outputs were asked for;
        // without it the Hessian is neither formed nor created.
        const bool want_hessian = nlhs >= 2;
        plhs[0] = mxCreateDoubleMatrix(n, 1, mxREAL);
        if (want_hessian) plhs[1] = mxCreateDoubleMatrix(n, n, mxREAL);
        if (n == 0) return;
        view2d gradient(create_matrix(mxGetPr(plhs[0]), dims.nDim, slots));
        view2d hessian;
        if (want_hessian) hessian.reset(create_matrix(mxGetPr(plhs[1]), n, n));
        genotypeSlope(&dims, views.inputs(), gradient.get(), hessian.get());
    });
}
