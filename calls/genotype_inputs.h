// The five inputs of allele_cost and allele_slope, which share them and so
// their checks and messages. The rules on the values read are host-free,
// in model/genotype_args.h.
#pragma once

#include "calls/inputs.h"
#include "core/matrix_view.h"
#include "model/genotype_args.h"
#include "model/genotype_terms.h"
#include "model/genotype_whole.h"

namespace snp::calls {

enum { IN_X, IN_GENOTYPE, IN_COEF, IN_W, IN_PARAM, IN_GENOTYPE_END };

inline constexpr failure_text kGenotypeFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "Wrong number of inputs, should be 5"},
    {failure::missing_param_fields, "missingParamFields", "Missing Fields in Param"},
    {failure::not_feasible, "notFeasible", "Input is not feasible"},
    {failure::wrong_genotype, "wrongGenotype", "Wrong genotype value"},
};

inline constexpr const char* kGenotypeValues = "genotypes of 0, 1 or 2 after truncation toward zero";

inline constexpr const char* kParamFields[] = {"nSnp", "nDim", "nPaternal", "nMaternal",
                                               "isSame"};

// The five inputs as the checks left them: the counts and the values.
struct genotype_call {
    model_dims dims;
    int32_t nCols;  // columns of X
    const double* X;
    const double* genotype;
    const double* A;
    const double* B;
    const double* W;
};

// The kernels' views of a call's inputs, in their fixed order; none copies
// data. They are blocks of the C heap: a contract makes them only once its
// results exist, as a host may end the call inside its own allocation
// without running destructors.
struct genotype_views {
    explicit genotype_views(const genotype_call& c)
        : X(create_matrix(const_cast<double*>(c.X), c.dims.nDim, c.nCols)),
          A(create_matrix(const_cast<double*>(c.A), c.dims.nSnp, c.dims.nDim)),
          W(create_matrix3(const_cast<double*>(c.W), c.dims.nPaternal, c.dims.nMaternal, c.dims.nSnp)),
          genotype(c.genotype), B(c.B) {}
    view2d X, A;
    view3d W;
    const double* genotype;
    const double* B;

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

// The same for whole numbers (genotypes): any class whose values a double
// holds exactly.
template <class View>
bool whole_extents(View& v, arg a, int64_t* rows, int64_t* cols) {
    if (!v.is_whole_numbers(a)) return false;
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
    constexpr const char* kParamRecord =
        "PARAM: a struct with an element and the fields nSnp, nDim, nPaternal, nMaternal, isSame";
    if (!v.is_record(IN_PARAM)) refuse(failure::missing_param_fields, IN_PARAM, kParamRecord);
    arg fields[5];
    for (int f = 0; f < 5; ++f) {
        fields[f] = v.field(IN_PARAM, kParamFields[f]);
        if (fields[f] == kNoArg) refuse(failure::missing_param_fields, IN_PARAM, kParamRecord);
    }

    genotype_call c{};
    int32_t* counts[] = {&c.dims.nSnp, &c.dims.nDim, &c.dims.nPaternal, &c.dims.nMaternal,
                         &c.dims.isSame};
    for (int f = 0; f < 5; ++f) {
        double value;
        if (!v.number(fields[f], &value) || !truncate_count(value, counts[f]))
            refuse(failure::not_feasible, fields[f],
                   "a real numeric or logical value whose truncation is a 32-bit integer");
    }
    constexpr const char* kCoefRecord = "COEF: a struct with an element and the fields A and B";
    if (!v.is_record(IN_COEF)) refuse(failure::not_feasible, IN_COEF, kCoefRecord);
    const arg a = v.field(IN_COEF, "A");
    const arg b = v.field(IN_COEF, "B");
    if (a == kNoArg || b == kNoArg) refuse(failure::not_feasible, IN_COEF, kCoefRecord);
    model_shapes s{};
    constexpr const char* kRealDouble = "a real double array";
    if (!double_extents(v, IN_X, &s.x_rows, &s.x_cols)) refuse(failure::not_feasible, IN_X, kRealDouble);
    if (!whole_extents(v, IN_GENOTYPE, &s.g_rows, &s.g_cols))
        refuse(failure::not_feasible, IN_GENOTYPE, kWholeNumbers);
    if (!double_extents(v, a, &s.a_rows, &s.a_cols)) refuse(failure::not_feasible, a, kRealDouble);
    if (!double_extents(v, b, &s.b_rows, &s.b_cols)) refuse(failure::not_feasible, b, kRealDouble);
    if (!double_extents(v, IN_W, &s.w_rows, &s.w_cols)) refuse(failure::not_feasible, IN_W, kRealDouble);
    detailed(-1,
             "counts of at least 0 and shapes that agree with PARAM: numel(X) = nDim * "
             "nCols, nSnp genotypes, COEF.A nSnp x nDim, nSnp values in COEF.B, W "
             "(nPaternal * nMaternal) x nSnp; products of fewer than 2^31",
             [&] { check_genotype_set(c.dims, s, what); });

    // The kernels only read through these views. The genotypes are checked
    // values: their copy cannot change between the check and the use.
    const model_dims& d = c.dims;
    c.nCols = d.isSame != 0 ? d.nPaternal : d.nPaternal + d.nMaternal;
    c.X = v.doubles(IN_X);
    if (s.g_rows > 0 && s.g_cols > 0 && !v.whole_doubles(IN_GENOTYPE, &c.genotype))
        refuse(failure::not_feasible, IN_GENOTYPE, kWholeNumbers);
    c.A = v.doubles(a);
    c.B = v.doubles(b);
    c.W = v.doubles(IN_W);
    return c;
}

// After the call's work, when every genotype has passed: one warning for
// the genotypes that are not whole numbers (each counted as its whole part).
template <class View>
void warn_not_whole(View& v, const genotype_call& c) {
    const not_whole_genotypes n = findNotWhole(c.genotype, c.dims.nSnp);
    if (n.count > 0) v.warn("notWhole", not_whole_warning(n).c_str());
}

}  // namespace snp::calls
