// Gradient and dense Hessian of the genotype objective (allele_slope),
// over S = nPaternal + nMaternal candidate slots of nDim coordinates each.
#pragma once

#include "core/matrix_view.h"
#include "model/genotype_args.h"
#include "model/genotype_terms.h"

// Element (d, s) of the nDim x S gradient becomes A(i, d) * x + itself.
void addGradient(mat2d* gradient, int32_t s, const mat2d* A, int32_t i, const model_dims* dims,
                 double x);

// Block (a, b) of the N x N Hessian gains (A(i, d1) * x) * A(i, d2) at
// (a*nDim + d1, b*nDim + d2), d2 inner.
void addHessian(mat2d* hessian, int32_t a, int32_t b, const mat2d* A, int32_t i,
                const model_dims* dims, double x);

// Adds every SNP's contributions, in order, to the accumulators (as a rule
// zero on entry). A null hessian skips the second derivatives without
// changing a bit of the gradient. A genotype value outside 0, 1, 2 throws
// the "Wrong genotype value" fault before anything is added.
void genotypeSlope(const model_dims* dims, const genotype_inputs& in, mat2d* gradient,
                   mat2d* hessian);
