// lse_combine(X): ln(sum(exp(X(:)))) of a vector;
// lse_combine(X, Y): ln(exp(X) + exp(Y)) element by element, Y scalar or of
// X's rows and columns.
#include "modules/lse_combine.h"

#include <cstdint>

#include "core/log_domain.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

using snp::failure;
using snp::host::real_array;
using snp::host::real_array_of;

void fold(mxArray* plhs[], const mxArray* x_in) {
    const real_array x = real_array_of(x_in, failure::too_large);
    if (x.rows > 1 && x.cols > 1) snp::raise(failure::not_array);
    const double total = snp::logsum_array(x.values, x.count);
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(plhs[0]) = total;
}

void combine(mxArray* plhs[], const mxArray* x_in, const mxArray* y_in) {
    const real_array x = real_array_of(x_in, failure::too_large);
    const real_array y = real_array_of(y_in, failure::too_large);
    const bool is_scalar = y.rows == 1 && y.cols == 1;
    if (!is_scalar && (y.rows != x.rows || y.cols != x.cols)) snp::raise(failure::not_feasible);
    plhs[0] = mxCreateDoubleMatrix(static_cast<mwSize>(x.rows), static_cast<mwSize>(x.cols), mxREAL);
    double* out = mxGetPr(plhs[0]);
    if (is_scalar) snp::logsum_constant(x.values, x.count, out, *y.values);
    else snp::logsum_pairs(x.values, y.values, out, x.count);
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::host::run_entry("lse_combine", snp::kLseCombineFailures, [&] {
        if (nrhs == 1) fold(plhs, prhs[0]);
        else if (nrhs == 2) combine(plhs, prhs[0], prhs[1]);
        // Any other count: no result and no message.
    });
}
