// The argument set shared by allele_cost and allele_slope, in plain form:
// the counts read from Param, the extents of the inputs, and the tests on
// them. The host side (model/host_args.h) fills these records.
#pragma once

#include <cstdint>

struct model_dims {
    int32_t nSnp;
    int32_t nDim;
    int32_t nPaternal;
    int32_t nMaternal;
    int32_t isSame;
};

// Rows and columns (product of trailing extents) of each input, as the
// host reports them, already known to fit signed 32 bits.
struct model_shapes {
    int32_t x_rows, x_cols;
    int32_t g_rows, g_cols;
    int32_t a_rows, a_cols;
    int32_t b_rows, b_cols;
    int32_t w_rows, w_cols;
};

constexpr const char* kWrongInputCount = "Wrong number of inputs, should be 5";
constexpr const char* kMissingFields = "Missing Fields in Param";
constexpr const char* kNotFeasible = "Input is not feasible";
constexpr const char* kWrongGenotype = "Wrong genotype value";

// A Param value truncated toward zero, when it fits a signed 32-bit
// integer; false for NaN, +-Inf and anything out of range.
bool truncate_count(double value, int32_t* count);

// The shape conditions, tested in their fixed order; false at the first
// that fails. Every product is formed exactly: one that does not fit 32
// bits makes the set infeasible instead of wrapping into a false match.
bool checkShapes(const model_dims* dims, const model_shapes* shapes);

// allele_slope also needs N = (nPaternal + nMaternal) * nDim and N * N in
// 32 bits.
bool derivativeSizesFit(const model_dims* dims);

// The genotype code of a value truncated toward zero: 0, 1, 2, or -1 for
// anything else (NaN included).
inline int32_t genotype_code(double v) {
    // (-1, 3) are exactly the values that truncate to 0, 1 or 2.
    if (!(v > -1.0 && v < 3.0)) return -1;
    return static_cast<int32_t>(v);
}

// Every genotype value of the call, before anything is allocated; throws
// the "Wrong genotype value" fault at the first bad one.
void checkGenotypes(const double* genotype, int32_t nSnp);
