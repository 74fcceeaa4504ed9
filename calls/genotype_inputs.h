// The five inputs of allele_cost and allele_slope, which share them and so
// their checks and messages. The rules on the values read are host-free,
// in model/genotype_args.h.
#pragma once

#include "calls/inputs.h"
#include "core/matrix_view.h"
#include "model/genotype_args.h"
#include "model/genotype_terms.h"

namespace snp::calls {

enum { IN_X, IN_GENOTYPE, IN_COEF, IN_W, IN_PARAM, IN_GENOTYPE_END };

inline constexpr failure_text kGenotypeFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "Wrong number of inputs, should be 5"},
    {failure::missing_param_fields, "missingParamFields", "Missing Fields in Param"},
    {failure::not_feasible, "notFeasible", "Input is not feasible"},
    {failure::wrong_genotype, "wrongGenotype", "Wrong genotype value"},
};

inline constexpr const char* kParamFields[] = {"nSnp", "nDim", "nPaternal", "nMaternal",
                                               "isSame"};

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

// An input's extents when it is real double, else false.
template <class View>
bool double_extents(View& v, arg a, int64_t* rows, int64_t* cols) {
    if (!v.is_real_double(a)) return false;
    *rows = v.rows(a);
    *cols = v.cols(a);
    return true;
}

// Validates the call and views its inputs; the first failing test ends it:
// the input count, then Param's fields (a Param that is not a struct, or
// has no element, included), then feasibility: Param's counts, coef's
// fields, the classes and extents of the five arrays. The genotype values
// are the kernels' to check.
template <class View>
genotype_call read_genotype_call(View& v, genotype_result what) {
    if (v.inputs() != 5) raise(failure::wrong_input_count);
    if (!v.is_record(IN_PARAM)) raise(failure::missing_param_fields);
    arg fields[5];
    for (int f = 0; f < 5; ++f) {
        fields[f] = v.field(IN_PARAM, kParamFields[f]);
        if (fields[f] == kNoArg) raise(failure::missing_param_fields);
    }

    genotype_call c{};
    int32_t* counts[] = {&c.dims.nSnp, &c.dims.nDim, &c.dims.nPaternal, &c.dims.nMaternal,
                         &c.dims.isSame};
    for (int f = 0; f < 5; ++f) {
        double value;
        if (!v.number(fields[f], &value) || !truncate_count(value, counts[f]))
            raise(failure::not_feasible);
    }
    if (!v.is_record(IN_COEF)) raise(failure::not_feasible);
    const arg a = v.field(IN_COEF, "A");
    const arg b = v.field(IN_COEF, "B");
    if (a == kNoArg || b == kNoArg) raise(failure::not_feasible);
    model_shapes s{};
    if (!double_extents(v, IN_X, &s.x_rows, &s.x_cols) ||
        !double_extents(v, IN_GENOTYPE, &s.g_rows, &s.g_cols) ||
        !double_extents(v, a, &s.a_rows, &s.a_cols) || !double_extents(v, b, &s.b_rows, &s.b_cols) ||
        !double_extents(v, IN_W, &s.w_rows, &s.w_cols))
        raise(failure::not_feasible);
    check_genotype_set(c.dims, s, what);

    // The kernels only read through these views. The genotypes are checked
    // values: their copy cannot change between the check and the use.
    const model_dims& d = c.dims;
    const int32_t nCols = d.isSame != 0 ? d.nPaternal : d.nPaternal + d.nMaternal;
    c.X.reset(create_matrix(const_cast<double*>(v.doubles(IN_X)), d.nDim, nCols));
    c.genotype = v.checked_doubles(IN_GENOTYPE);
    c.A.reset(create_matrix(const_cast<double*>(v.doubles(a)), d.nSnp, d.nDim));
    c.B = v.doubles(b);
    c.W.reset(create_matrix3(const_cast<double*>(v.doubles(IN_W)), d.nPaternal, d.nMaternal, d.nSnp));
    return c;
}

}  // namespace snp::calls
