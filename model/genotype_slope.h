// Gradient and dense Hessian of the genotype objective (allele_slope),
// over S = nPaternal + nMaternal candidate slots of nDim coordinates each.
#pragma once

#include "core/matrix_view.h"
#include "model/genotype_args.h"
#include "model/genotype_terms.h"

namespace snp {

// Element (d, s) of the nDim x S gradient becomes A(i, d) * x + itself.
void addGradient(mat2d* gradient, int32_t s, const mat2d* A, int32_t i, const model_dims* dims,
                 double x);

// Block (a, b) of the N x N Hessian gains (A(i, d1) * x) * A(i, d2) at
// (a*nDim + d1, b*nDim + d2), d2 inner.
void addHessian(mat2d* hessian, int32_t a, int32_t b, const mat2d* A, int32_t i,
                const model_dims* dims, double x);

// genotypeSlope without the genotype check, for callers that made it. On
// a long call the batches' terms are formed on worker threads ahead of the
// sums, which stay on the calling thread in their order.
void add_slope_terms(const model_dims* dims, const genotype_inputs& in, mat2d* gradient,
                     mat2d* hessian);

namespace detail {
// add_slope_terms with `threads` worker threads forming the batches (0: all
// on the calling thread; -1: as many as the call's size and the idle cores
// make worth it), for tests of every count.
void add_slope_terms_on(const model_dims* dims, const genotype_inputs& in, mat2d* gradient, mat2d* hessian,
                        int32_t threads);
}  // namespace detail

// Adds every SNP's contributions, in order, to the accumulators (as a rule
// zero on entry). A null hessian skips the second derivatives without
// changing a bit of the gradient. A genotype value outside 0, 1, 2 raises
// failure::wrong_genotype before anything is added.
void genotypeSlope(const model_dims* dims, const genotype_inputs& in, mat2d* gradient,
                   mat2d* hessian);

// The accumulators of a call: N values and, when wanted, N x N (else null),
// zero on entry.
struct slope_accumulators {
    double* gradient;
    double* hessian;
};

// The number of derivative slots: nPaternal + nMaternal times nDim.
inline int32_t slope_size(const model_dims* dims) {
    return (dims->nPaternal + dims->nMaternal) * dims->nDim;
}

// Adds the terms of a call whose genotypes have passed into the
// accumulators (of slope_size values). With none nothing is added (the
// counts alone could then ask for any amount of scratch).
inline void add_slope(const model_dims* dims, const genotype_inputs& in, slope_accumulators out) {
    const int32_t slots = dims->nPaternal + dims->nMaternal;
    const int32_t n = slots * dims->nDim;
    if (n == 0) return;
    view2d gradient(create_matrix(out.gradient, dims->nDim, slots));
    view2d hessian;
    if (out.hessian) hessian.reset(create_matrix(out.hessian, n, n));
    add_slope_terms(dims, in, gradient.get(), hessian.get());
}

// The whole call: the genotypes are checked first, and only then does
// create(N) make the accumulators, so a refused call makes nothing.
template <class Create>
void genotype_slope(const model_dims* dims, const genotype_inputs& in, Create&& create) {
    checkGenotypes(in.genotype, dims->nSnp);
    add_slope(dims, in, create(slope_size(dims)));
}

}  // namespace snp
