#include "model/genotype_args.h"

#include <limits>

#include "core/failure.h"

namespace snp {

namespace {
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

bool fits(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= kMax32; }

bool extent_fits(int64_t v) { return v >= 0 && v <= kMax32; }

bool is_vector_of(int64_t rows, int64_t cols, int32_t n) {
    return (rows == n && cols == 1) || (rows == 1 && cols == n);
}
}  // namespace

bool checkShapes(const model_dims* d, const model_shapes* s) {
    const int64_t extents[] = {s->x_rows, s->x_cols, s->g_rows, s->g_cols, s->a_rows,
                               s->a_cols, s->b_rows, s->b_cols, s->w_rows, s->w_cols};
    for (int64_t e : extents)
        if (!extent_fits(e)) return false;

    // A negative count is no count, even where the products agree (two
    // negative candidate counts multiply to a positive number of weights).
    if (d->nSnp < 0 || d->nDim < 0 || d->nPaternal < 0 || d->nMaternal < 0) return false;
    if (d->isSame != 0 && d->nPaternal != d->nMaternal) return false;

    const int64_t nCols = d->isSame != 0 ? int64_t{d->nPaternal}
                                         : int64_t{d->nPaternal} + d->nMaternal;
    if (!fits(nCols)) return false;
    const int64_t x_expected = int64_t{d->nDim} * nCols;
    if (!fits(x_expected)) return false;
    if (s->x_rows * s->x_cols != x_expected) return false;

    if (!is_vector_of(s->g_rows, s->g_cols, d->nSnp)) return false;
    if (s->a_rows != d->nSnp || s->a_cols != d->nDim) return false;
    if (!is_vector_of(s->b_rows, s->b_cols, d->nSnp)) return false;

    const int64_t pairs = int64_t{d->nPaternal} * d->nMaternal;
    if (!fits(pairs)) return false;
    return s->w_rows == pairs && s->w_cols == d->nSnp;
}

bool derivativeSizesFit(const model_dims* d) {
    const int64_t slots = int64_t{d->nPaternal} + d->nMaternal;
    if (!fits(slots)) return false;
    const int64_t n = slots * d->nDim;
    if (!fits(n)) return false;
    return fits(n * n);
}

void check_genotype_set(const model_dims& dims, const model_shapes& shapes, genotype_result what) {
    if (!checkShapes(&dims, &shapes)) raise(failure::not_feasible);
    // The Hessian's N x N offsets are 32-bit.
    if (what == genotype_result::slope && !derivativeSizesFit(&dims)) raise(failure::not_feasible);
}

void checkGenotypes(const double* genotype, int32_t nSnp) {
    for (int32_t i = 0; i < nSnp; ++i)
        if (genotype_code(genotype[i]) < 0) raise(failure::wrong_genotype);
}

}  // namespace snp
