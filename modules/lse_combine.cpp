// lse_combine(X): ln(sum(exp(X(:)))) of a vector;
// lse_combine(X, Y): ln(exp(X) + exp(Y)) element by element, Y scalar or of
// X's rows and columns.
#include "modules/lse_combine.h"

#include <cstdint>

#include "core/log_domain.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

using snp::failure;

struct extent {
    int32_t m, n, count;
};

extent extent_of(const mxArray* a) {
    if (!snp::host::is_real_double(a)) snp::raise(failure::not_real_double);
    const mwSize m = snp::host::rows_of(a), n = snp::host::cols_of(a);
    if (!snp::host::fits_int32(m) || !snp::host::fits_int32(n)) snp::raise(failure::too_large);
    const int64_t count = static_cast<int64_t>(m) * static_cast<int64_t>(n);
    if (count > INT32_MAX) snp::raise(failure::too_large);
    return {static_cast<int32_t>(m), static_cast<int32_t>(n), static_cast<int32_t>(count)};
}

void fold(mxArray* plhs[], const mxArray* x_in) {
    const extent x = extent_of(x_in);
    if (x.m > 1 && x.n > 1) snp::raise(failure::not_array);
    const double total = snp::logsum_array(mxGetPr(x_in), x.count);
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(plhs[0]) = total;
}

void combine(mxArray* plhs[], const mxArray* x_in, const mxArray* y_in) {
    const extent x = extent_of(x_in);
    const extent y = extent_of(y_in);
    const bool is_scalar = y.m == 1 && y.n == 1;
    if (!is_scalar && (y.m != x.m || y.n != x.n)) snp::raise(failure::not_feasible);
    plhs[0] = mxCreateDoubleMatrix(static_cast<mwSize>(x.m), static_cast<mwSize>(x.n), mxREAL);
    double* out = mxGetPr(plhs[0]);
    if (is_scalar) snp::logsum_constant(mxGetPr(x_in), x.count, out, *mxGetPr(y_in));
    else snp::logsum_pairs(mxGetPr(x_in), mxGetPr(y_in), out, x.count);
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::host::run_entry("lse_combine", snp::kLseCombineFailures, [&] {
        if (nrhs == 1) fold(plhs, prhs[0]);
        else if (nrhs == 2) combine(plhs, prhs[0], prhs[1]);
        // Any other count: no result and no message.
    });
}
