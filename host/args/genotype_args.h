// What allele_cost and allele_slope read from their five inputs: the class
// tests and the reading of the host's arrays. The rules on the values read
// are host-free, in model/genotype_args.h.
#pragma once

#include "core/failure.h"
#include "core/matrix_view.h"
#include "host/mex_api.h"
#include "model/genotype_args.h"
#include "model/genotype_terms.h"

namespace snp::host {

inline constexpr const char* kParamFields[] = {"nSnp", "nDim", "nPaternal", "nMaternal",
                                               "isSame"};

// A Param field's value: the first element of a real, full, non-empty
// numeric or logical array. Anything else would make mxGetScalar raise a
// host error or read something other than the value.
inline bool readable_count(const mxArray* v, int32_t* count) {
    if (is_empty(v) || mxIsComplex(v) || mxIsSparse(v)) return false;
    if (!mxIsNumeric(v) && !mxIsLogical(v)) return false;
    return truncate_count(mxGetScalar(v), count);
}

// The five counts; each field is known to be present.
inline bool read_counts(const mxArray* param, model_dims* dims) {
    int32_t* slots[] = {&dims->nSnp, &dims->nDim, &dims->nPaternal, &dims->nMaternal,
                        &dims->isSame};
    for (int f = 0; f < 5; ++f)
        if (!readable_count(mxGetField(param, 0, kParamFields[f]), slots[f])) return false;
    return true;
}

inline bool extents(const mxArray* a, int64_t* rows, int64_t* cols) {
    if (!is_real_double(a)) return false;
    const mwSize m = rows_of(a), n = cols_of(a);
    // Beyond 2^31 the host-free rules refuse them; beyond int64 nothing fits.
    constexpr mwSize kTop = mwSize{1} << 62;
    *rows = static_cast<int64_t>(m < kTop ? m : kTop);
    *cols = static_cast<int64_t>(n < kTop ? n : kTop);
    return true;
}

inline bool has_element(const mxArray* a) { return mxIsStruct(a) && !is_empty(a); }

// The five views, in their fixed order; none copies data.
struct genotype_call {
    model_dims dims;
    view2d X;
    const double* genotype;
    view2d A;
    const double* B;
    view3d W;

    genotype_inputs inputs() const { return {X.get(), genotype, A.get(), B, W.get()}; }
};

// Validates the call and views its inputs; the first failing test ends it:
// the input count, then Param's fields (a Param that is not a struct, or
// has no element, included), then feasibility. Classes are tested before
// any element is read. The genotype values are the kernels' to check.
inline genotype_call read_genotype_call(int nrhs, const mxArray* const prhs[],
                                        genotype_result what) {
    if (nrhs != 5) raise(failure::wrong_input_count);
    const mxArray* param = prhs[4];
    if (!has_element(param)) raise(failure::missing_param_fields);
    for (const char* name : kParamFields)
        if (!mxGetField(param, 0, name)) raise(failure::missing_param_fields);

    genotype_call c{};
    if (!read_counts(param, &c.dims)) raise(failure::not_feasible);
    const mxArray* coef = prhs[2];
    if (!has_element(coef)) raise(failure::not_feasible);
    const mxArray* a = mxGetField(coef, 0, "A");
    const mxArray* b = mxGetField(coef, 0, "B");
    if (!a || !b) raise(failure::not_feasible);
    model_shapes s{};
    if (!extents(prhs[0], &s.x_rows, &s.x_cols) || !extents(prhs[1], &s.g_rows, &s.g_cols) ||
        !extents(a, &s.a_rows, &s.a_cols) || !extents(b, &s.b_rows, &s.b_cols) ||
        !extents(prhs[3], &s.w_rows, &s.w_cols))
        raise(failure::not_feasible);
    check_genotype_set(c.dims, s, what);

    const model_dims& d = c.dims;
    const int32_t nCols = d.isSame != 0 ? d.nPaternal : d.nPaternal + d.nMaternal;
    c.X.reset(create_matrix(mxGetPr(prhs[0]), d.nDim, nCols));
    c.genotype = mxGetPr(prhs[1]);
    c.A.reset(create_matrix(mxGetPr(a), d.nSnp, d.nDim));
    c.B = mxGetPr(b);
    c.W.reset(create_matrix3(mxGetPr(prhs[3]), d.nPaternal, d.nMaternal, d.nSnp));
    return c;
}

}  // namespace snp::host
