// The host side of the genotype argument set: what allele_cost and
// allele_slope read from their five inputs. Included by the two modules
// only (it needs the host's array interface); the tests it applies live in
// model/genotype_args.h.
#pragma once

#include "core/matrix_view.h"
#include "host/mex_api.h"
#include "model/genotype_args.h"
#include "model/genotype_terms.h"

namespace model_host {

constexpr const char* kParamFields[] = {"nSnp", "nDim", "nPaternal", "nMaternal", "isSame"};

// A Param field's value: the first element of a real, full, non-empty
// numeric or logical array. Anything else would make mxGetScalar raise a
// host error or read something other than the value.
inline bool readable_count(const mxArray* v, int32_t* count) {
    if (mxIsEmpty(v) || mxIsComplex(v) || mxIsSparse(v)) return false;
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

inline bool extents(const mxArray* a, int32_t* rows, int32_t* cols) {
    if (!host::is_real_double(a)) return false;
    mwSize m = mxGetM(a), n = mxGetN(a);
    if (!host::fits_int32(m) || !host::fits_int32(n)) return false;
    *rows = static_cast<int32_t>(m);
    *cols = static_cast<int32_t>(n);
    return true;
}

inline bool has_element(const mxArray* a) { return mxIsStruct(a) && !mxIsEmpty(a); }

// True when the argument set is feasible. Ends the call itself for a wrong
// number of inputs and for missing Param fields (a Param that is not a
// struct, or has no element, included). Classes are tested before any
// element is read.
inline bool checkDimensions(int nrhs, const mxArray* const prhs[]) {
    if (nrhs != 5) fail("wrongInputCount", kWrongInputCount);
    const mxArray* param = prhs[4];
    if (!has_element(param)) fail("missingParamFields", kMissingFields);
    for (const char* name : kParamFields)
        if (!mxGetField(param, 0, name)) fail("missingParamFields", kMissingFields);

    model_dims dims;
    if (!read_counts(param, &dims)) return false;

    const mxArray* coef = prhs[2];
    if (!has_element(coef)) return false;
    const mxArray* a = mxGetField(coef, 0, "A");
    const mxArray* b = mxGetField(coef, 0, "B");
    if (!a || !b) return false;

    model_shapes s;
    if (!extents(prhs[0], &s.x_rows, &s.x_cols) || !extents(prhs[1], &s.g_rows, &s.g_cols) ||
        !extents(a, &s.a_rows, &s.a_cols) || !extents(b, &s.b_rows, &s.b_cols) ||
        !extents(prhs[3], &s.w_rows, &s.w_cols))
        return false;
    return checkShapes(&dims, &s);
}

// The counts of a set that passed checkDimensions.
inline model_dims readModelDims(const mxArray* param) {
    model_dims dims;
    read_counts(param, &dims);
    return dims;
}

// The five views, in their fixed order; none copies data.
struct model_views {
    view2d X;
    const double* genotype;
    view2d A;
    const double* B;
    view3d W;

    genotype_inputs inputs() const { return {X.get(), genotype, A.get(), B, W.get()}; }
};

inline model_views makeViews(const mxArray* const prhs[], const model_dims* d) {
    const int32_t nCols = d->isSame != 0 ? d->nPaternal : d->nPaternal + d->nMaternal;
    const mxArray* coef = prhs[2];
    model_views v;
    v.X.reset(create_matrix(mxGetPr(prhs[0]), d->nDim, nCols));
    v.genotype = mxGetPr(prhs[1]);
    v.A.reset(create_matrix(mxGetPr(mxGetField(coef, 0, "A")), d->nSnp, d->nDim));
    v.B = mxGetPr(mxGetField(coef, 0, "B"));
    v.W.reset(create_matrix3(mxGetPr(prhs[3]), d->nPaternal, d->nMaternal, d->nSnp));
    return v;
}

}  // namespace model_host
