#include "model/genotype_slope.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/interrupt.h"

namespace snp {

void addGradient(mat2d* gradient, int32_t s, const mat2d* A, int32_t i, const model_dims* dims,
                 double x) {
    double* g = gradient->data + static_cast<ptrdiff_t>(s) * gradient->rows;
    const double* a = A->data + i;
    const ptrdiff_t stride = A->rows;
    for (int32_t d = 0; d < dims->nDim; ++d) g[d] = a[d * stride] * x + g[d];
}

void addHessian(mat2d* hessian, int32_t a, int32_t b, const mat2d* A, int32_t i,
                const model_dims* dims, double x) {
    const int32_t nDim = dims->nDim;
    const ptrdiff_t n = hessian->rows;
    double* block = hessian->data + static_cast<ptrdiff_t>(a) * nDim +
                    static_cast<ptrdiff_t>(b) * nDim * n;
    const double* ai = A->data + i;
    const ptrdiff_t stride = A->rows;
    for (int32_t d1 = 0; d1 < nDim; ++d1) {
        const double ax = ai[d1 * stride] * x;
        for (int32_t d2 = 0; d2 < nDim; ++d2) {
            double& e = block[d1 + d2 * n];
            e = ax * ai[d2 * stride] + e;
        }
    }
}

namespace {

// What a heterozygous SNP needs of each column, formed once per SNP.
struct het_terms {
    double lam;    // ln f
    double mu;     // ln(1 - f)
    double F;      // f
    double Q;      // 1 - f
    double sigma;  // 1 - 2f
    double P;      // ln(f (1 - f))
};

// 1 - f enters the second derivatives only.
het_terms het_column(q_pair v, bool second) {
    het_terms t;
    log_frequencies(v, &t.lam, &t.mu);
    t.F = std::exp(t.lam);
    t.Q = second ? std::exp(t.mu) : 0.0;
    t.sigma = t.F * (-2.0) + 1.0;
    t.P = t.mu + t.lam;
    return t;
}

void homozygous(const model_dims* dims, const genotype_inputs& in, int32_t i, int32_t g,
                const double* f, int32_t mat0, mat2d* gradient, mat2d* hessian) {
    const int32_t nP = std::max(dims->nPaternal, 0);
    const int32_t nM = std::max(dims->nMaternal, 0);
    auto step = [&](int32_t s, double omega, double fs) {
        double gs, hs;
        if (g == 2) {
            gs = -omega * (1.0 - fs);
            hs = omega * (1.0 - fs) * fs;
        } else {
            gs = omega * fs;
            hs = (1.0 - fs) * omega * fs;
        }
        addGradient(gradient, s, in.A, i, dims, gs);
        if (hessian) addHessian(hessian, s, s, in.A, i, dims, hs);
    };
    for (int32_t j = 0; j < nP; ++j) step(j, probRow(in.W, j, i, dims), f[j]);
    for (int32_t k = 0; k < nM; ++k) step(nP + k, probCol(in.W, k, i, dims), f[mat0 + k]);
}

void heterozygous(const model_dims* dims, const genotype_inputs& in, int32_t i,
                  const het_terms* terms, int32_t mat0, mat2d* gradient, mat2d* hessian) {
    const int32_t nP = std::max(dims->nPaternal, 0);
    const int32_t nM = std::max(dims->nMaternal, 0);
    const double* w_col = weight_column(in.W, i);
    for (int32_t j = 0; j < nP; ++j) {
        const het_terms& p = terms[j];
        for (int32_t k = 0; k < nM; ++k) {
            const het_terms& m = terms[mat0 + k];
            const double w = w_col[j + static_cast<ptrdiff_t>(k) * nP];
            const double ell = logsum_xy(p.lam + m.mu, p.mu + m.lam);
            const double g1 = -(w * m.sigma * std::exp(p.P - ell));
            const double g2 = -(w * p.sigma * std::exp(m.P - ell));
            addGradient(gradient, j, in.A, i, dims, g1);
            addGradient(gradient, nP + k, in.A, i, dims, g2);
            if (!hessian) continue;
            const double M1 = p.F * m.Q;
            const double M2 = p.Q * m.F;
            const double E = m.lam + p.lam + m.mu + p.mu;
            const double ell2 = 2.0 * ell;
            const double h_pp = (p.F * M1 - p.Q * M2) * (m.sigma * w) * std::exp(p.P - ell2);
            const double h_mm = (m.F * M2 - m.Q * M1) * (p.sigma * w) * std::exp(m.P - ell2);
            const double cross =
                m.sigma * w * p.sigma * std::exp(E - ell2) + 2.0 * w * std::exp(E - ell);
            addHessian(hessian, j, j, in.A, i, dims, h_pp);
            addHessian(hessian, nP + k, nP + k, in.A, i, dims, h_mm);
            addHessian(hessian, j, nP + k, in.A, i, dims, cross);
            addHessian(hessian, nP + k, j, in.A, i, dims, cross);
        }
    }
}

}  // namespace

void genotypeSlope(const model_dims* dims, const genotype_inputs& in, mat2d* gradient,
                   mat2d* hessian) {
    checkGenotypes(in.genotype, dims->nSnp);
    add_slope_terms(dims, in, gradient, hessian);
}

void add_slope_terms(const model_dims* dims, const genotype_inputs& in, mat2d* gradient,
                     mat2d* hessian) {
    const int32_t nP = std::max(dims->nPaternal, 0);
    const int32_t nM = std::max(dims->nMaternal, 0);
    const int32_t mat0 = dims->isSame != 0 ? 0 : nP;
    const int32_t nCols = dims->isSame != 0 ? nP : nP + nM;
    std::vector<double> f_column(static_cast<size_t>(nCols));
    std::vector<het_terms> terms_column(static_cast<size_t>(nCols));
    double* f = f_column.data();
    het_terms* terms = terms_column.data();
    // Work of one SNP: its candidate terms, and a gradient (and Hessian)
    // block update for every slot and every pair.
    const int64_t block = hessian ? int64_t{dims->nDim} * dims->nDim : dims->nDim;
    const int64_t per_snp =
        int64_t{nCols} * (dims->nDim + 1) + (int64_t{nP} * nM + nP + nM) * (block + 1);
    interrupt_pacer pacer;
    for (int32_t i = 0; i < dims->nSnp; ++i) {
        pacer.add(per_snp);
        const int32_t g = genotype_code(in.genotype[i]);
        if (g == 0 || g == 2) {
            for (int32_t c = 0; c < nCols; ++c)
                f[c] = 1.0 / (std::exp(candidate_q(in, i, c, dims).nq) + 1.0);
            homozygous(dims, in, i, g, f, mat0, gradient, hessian);
        } else {
            if (nP == 0 || nM == 0) continue;
            for (int32_t c = 0; c < nCols; ++c)
                terms[c] = het_column(candidate_q(in, i, c, dims), hessian != nullptr);
            heterozygous(dims, in, i, terms, mat0, gradient, hessian);
        }
    }
}

}  // namespace snp
