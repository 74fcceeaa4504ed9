// allele_cost(X, genotype, coef, W, Param): the weighted negative
// log-likelihood of the genotypes, as a 1x1 double.
#include "host/entry.h"
#include "host/mex_api.h"
#include "model/genotype_cost.h"
#include "model/host_args.h"

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("allele_cost", [&] {
        if (!model_host::checkDimensions(nrhs, prhs)) fail("notFeasible", kNotFeasible);
        const model_dims dims = model_host::readModelDims(prhs[4]);
        const model_host::model_views views = model_host::makeViews(prhs, &dims);
        const double total = genotypeCost(&dims, views.inputs());
        plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[0]) = total;
    });
}
