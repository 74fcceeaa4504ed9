// The argument set shared by allele_cost and allele_slope, in plain form:
// the counts read from Param, the extents of the inputs, and the tests on
// them. The contract (calls/genotype_inputs.h) fills these records through
// the host's argument view after testing their classes.
#pragma once

#include <cstdint>

#include "core/truncation.h"

namespace snp {

struct model_dims {
    int32_t nSnp;
    int32_t nDim;
    int32_t nPaternal;
    int32_t nMaternal;
    int32_t isSame;
};

// Rows and columns (product of trailing extents) of each input, as the
// host reports them.
struct model_shapes {
    int64_t x_rows, x_cols;
    int64_t g_rows, g_cols;
    int64_t a_rows, a_cols;
    int64_t b_rows, b_cols;
    int64_t w_rows, w_cols;
};

// A Param value truncated toward zero, when it fits a signed 32-bit
// integer; false for NaN, +-Inf and anything out of range.
inline bool truncate_count(double value, int32_t* count) { return truncate_int32(value, count); }

// The shape conditions, tested in their fixed order; false at the first
// that fails. No count may be negative, every extent must fit 32 bits,
// and every product is formed exactly: one that does not fit makes the set
// infeasible instead of wrapping into a false match.
bool checkShapes(const model_dims* dims, const model_shapes* shapes);

// allele_slope also needs N = (nPaternal + nMaternal) * nDim and N * N in
// 32 bits.
bool derivativeSizesFit(const model_dims* dims);

// What the call computes; the derivatives have size rules of their own.
enum class genotype_result { cost, slope };

// Raises failure::not_feasible unless the counts and the extents agree
// (and, for the derivatives, their sizes fit).
void check_genotype_set(const model_dims& dims, const model_shapes& shapes, genotype_result what);

// The genotype code of a value truncated toward zero: 0, 1, 2, or -1 for
// anything else (NaN included).
inline int32_t genotype_code(double v) {
    // (-1, 3) are exactly the values that truncate to 0, 1 or 2.
    if (!(v > -1.0 && v < 3.0)) return -1;
    return static_cast<int32_t>(v);
}

// Every genotype value of the call, before any work; raises
// failure::wrong_genotype at the first bad one.
void checkGenotypes(const double* genotype, int32_t nSnp);

}  // namespace snp
