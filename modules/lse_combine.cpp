// lse_combine(X): ln(sum(exp(X(:)))) of a vector;
// lse_combine(X, Y): ln(exp(X) + exp(Y)) element by element, Y scalar or of
// X's rows and columns.
#include <cstdint>

#include "core/log_domain.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

constexpr const char* kNotRealDouble = "Inputs must be real double arrays\n";
constexpr const char* kTooLarge = "Input has 2^31 or more elements\n";

struct extent {
    int32_t m, n, count;
};

extent extent_of(const mxArray* a) {
    if (!host::is_real_double(a)) fail("notRealDouble", kNotRealDouble);
    int32_t m = host::rows32(a, "tooLarge", kTooLarge);
    int32_t n = host::cols32(a, "tooLarge", kTooLarge);
    if (int64_t{m} * n > INT32_MAX) fail("tooLarge", kTooLarge);
    return {m, n, m * n};
}

void fold(mxArray* plhs[], const mxArray* x_in) {
    extent x = extent_of(x_in);
    if (x.m > 1 && x.n > 1) fail("notArray", "X is not an array\n");
    double total = logsum_array(mxGetPr(x_in), x.count);
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(plhs[0]) = total;
}

void combine(mxArray* plhs[], const mxArray* x_in, const mxArray* y_in) {
    extent x = extent_of(x_in);
    extent y = extent_of(y_in);
    const bool is_scalar = y.m == 1 && y.n == 1;
    if (!is_scalar && (y.m != x.m || y.n != x.n))
        fail("notFeasible", "The inputs are not feasible\n");
    plhs[0] = mxCreateDoubleMatrix(x.m, x.n, mxREAL);
    double* out = mxGetPr(plhs[0]);
    const double* xs = mxGetPr(x_in);
    if (is_scalar) {
        logsum_constant(xs, x.count, out, mxGetScalar(y_in));
    } else {
        const double* ys = mxGetPr(y_in);
        for (int32_t t = 0; t < x.count; ++t) out[t] = logsum_xy(xs[t], ys[t]);
    }
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("lse_combine", [&] {
        if (nrhs == 1) fold(plhs, prhs[0]);
        else if (nrhs == 2) combine(plhs, prhs[0], prhs[1]);
        // Any other count: no result and no message.
    });
}
