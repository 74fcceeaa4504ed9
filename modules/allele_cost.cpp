// allele_cost(X, genotype, coef, W, Param): the weighted negative
// log-likelihood of the genotypes, as a 1x1 double.
#include "modules/allele_cost.h"

#include "host/args/genotype_args.h"
#include "host/entry.h"
#include "host/mex_api.h"
#include "model/genotype_cost.h"

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::host::run_entry("allele_cost", snp::kAlleleCostFailures, [&] {
        const snp::host::genotype_call c =
            snp::host::read_genotype_call(nrhs, prhs, snp::genotype_result::cost);
        const double total = snp::genotypeCost(&c.dims, c.inputs());
        plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[0]) = total;
    });
}
