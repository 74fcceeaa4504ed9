#include "model/genotype_slope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/interrupt.h"
#include "core/vector_math.h"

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

// Columns per batch and pairs per batch: the exp and log calls of a batch
// are independent and run as array calls (four lanes at a time where that
// is in force); every sum over them keeps its order.
constexpr int32_t kBatch = 256;

// terms[c] for every column, as log_frequencies and the scalar exp calls
// give them (1 - f enters the second derivatives only).
void het_columns(const math_kernels& mk, const genotype_inputs& in, int32_t i, const model_dims* dims,
                 int32_t nCols, bool second, het_terms* terms) {
    double q[kBatch], nq[kBatch], tail[kBatch], lam[kBatch], mu[kBatch];
    for (int32_t c0 = 0; c0 < nCols; c0 += kBatch) {
        const int32_t count = std::min(kBatch, nCols - c0);
        const size_t n = static_cast<size_t>(count);
        for (int32_t c = 0; c < count; ++c) {
            const q_pair v = candidate_q(in, i, c0 + c, dims);
            q[c] = v.q;
            nq[c] = v.nq;
        }
        shared_tails(mk, q, nq, count, tail);
        for (int32_t c = 0; c < count; ++c) {
            const q_pair v{q[c], nq[c]};
            if (!shares_tail(v)) {
                log_frequencies(v, &lam[c], &mu[c]);
                continue;
            }
            const double t = tail[c];
            if (v.q > 0.0) {
                mu[c] = -(v.q + t);
                lam[c] = -(0.0 + t);
            } else {
                mu[c] = -(0.0 + t);
                lam[c] = -(v.nq + t);
            }
        }
        mk.exp_n(lam, q, n);  // F
        if (second) mk.exp_n(mu, nq, n);  // Q
        for (int32_t c = 0; c < count; ++c) {
            het_terms& t = terms[c0 + c];
            t.lam = lam[c];
            t.mu = mu[c];
            t.F = q[c];
            t.Q = second ? nq[c] : 0.0;
            t.sigma = t.F * (-2.0) + 1.0;
            t.P = t.mu + t.lam;
        }
    }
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

void heterozygous(const math_kernels& mk, const model_dims* dims, const genotype_inputs& in, int32_t i,
                  const het_terms* terms, int32_t mat0, mat2d* gradient, mat2d* hessian, bool mirror) {
    const int32_t nP = std::max(dims->nPaternal, 0);
    const int32_t nM = std::max(dims->nMaternal, 0);
    const double* w_col = weight_column(in.W, i);
    const int32_t per_pair = hessian ? 6 : 2;  // exp arguments of a pair
    double la[kBatch], lb[kBatch], ell[kBatch], args[6 * kBatch];
    const int64_t pairs = int64_t{nP} * nM;
    for (int64_t first = 0; first < pairs; first += kBatch) {
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(kBatch, pairs - first));
        const int32_t j0 = static_cast<int32_t>(first / nM);
        const int32_t k0 = static_cast<int32_t>(first % nM);
        for (int32_t x = 0, j = j0, k = k0; x < count; ++x) {
            const het_terms& p = terms[j];
            const het_terms& m = terms[mat0 + k];
            la[x] = p.lam + m.mu;
            lb[x] = p.mu + m.lam;
            if (++k == nM) k = 0, ++j;
        }
        mk.logsum_xy_n(la, lb, ell, static_cast<size_t>(count));
        for (int32_t x = 0, j = j0, k = k0; x < count; ++x) {
            const het_terms& p = terms[j];
            const het_terms& m = terms[mat0 + k];
            double* a = args + x * per_pair;
            a[0] = p.P - ell[x];
            a[1] = m.P - ell[x];
            if (hessian) {
                const double E = m.lam + p.lam + m.mu + p.mu;
                const double ell2 = 2.0 * ell[x];
                a[2] = p.P - ell2;
                a[3] = m.P - ell2;
                a[4] = E - ell2;
                a[5] = E - ell[x];
            }
            if (++k == nM) k = 0, ++j;
        }
        mk.exp_n(args, args, static_cast<size_t>(count) * static_cast<size_t>(per_pair));
        for (int32_t x = 0, j = j0, k = k0; x < count; ++x) {
            const het_terms& p = terms[j];
            const het_terms& m = terms[mat0 + k];
            const double* e = args + x * per_pair;
            const double w = w_col[j + static_cast<ptrdiff_t>(k) * nP];
            const double g1 = -(w * m.sigma * e[0]);
            const double g2 = -(w * p.sigma * e[1]);
            addGradient(gradient, j, in.A, i, dims, g1);
            addGradient(gradient, nP + k, in.A, i, dims, g2);
            if (hessian) {
                const double M1 = p.F * m.Q;
                const double M2 = p.Q * m.F;
                const double h_pp = (p.F * M1 - p.Q * M2) * (m.sigma * w) * e[2];
                const double h_mm = (m.F * M2 - m.Q * M1) * (p.sigma * w) * e[3];
                const double cross = m.sigma * w * p.sigma * e[4] + 2.0 * w * e[5];
                addHessian(hessian, j, j, in.A, i, dims, h_pp);
                addHessian(hessian, nP + k, nP + k, in.A, i, dims, h_mm);
                addHessian(hessian, j, nP + k, in.A, i, dims, cross);
                // (nP + k, j) receives the same terms in the same order:
                // copied from (j, nP + k) at the end where both start equal.
                if (!mirror) addHessian(hessian, nP + k, j, in.A, i, dims, cross);
            }
            if (++k == nM) k = 0, ++j;
        }
    }
}

// Block (a, b) of the Hessian: nDim x nDim at rows a*nDim, columns b*nDim.
double* hessian_block(mat2d* hessian, int32_t a, int32_t b, int32_t nDim) {
    return hessian->data + static_cast<ptrdiff_t>(a) * nDim +
           static_cast<ptrdiff_t>(b) * nDim * hessian->rows;
}

// Whether every block (j, nP + k) has the bits of block (nP + k, j): then
// the pairs' cross terms, the same for both, need forming in one only.
bool cross_blocks_equal(mat2d* hessian, int32_t nP, int32_t nM, int32_t nDim) {
    const ptrdiff_t n = hessian->rows;
    for (int32_t j = 0; j < nP; ++j)
        for (int32_t k = 0; k < nM; ++k) {
            const double* x = hessian_block(hessian, j, nP + k, nDim);
            const double* y = hessian_block(hessian, nP + k, j, nDim);
            for (int32_t d2 = 0; d2 < nDim; ++d2)
                if (std::memcmp(x + d2 * n, y + d2 * n, sizeof(double) * static_cast<size_t>(nDim)) != 0)
                    return false;
        }
    return true;
}

void copy_cross_blocks(mat2d* hessian, int32_t nP, int32_t nM, int32_t nDim) {
    const ptrdiff_t n = hessian->rows;
    for (int32_t j = 0; j < nP; ++j)
        for (int32_t k = 0; k < nM; ++k) {
            const double* x = hessian_block(hessian, j, nP + k, nDim);
            double* y = hessian_block(hessian, nP + k, j, nDim);
            for (int32_t d2 = 0; d2 < nDim; ++d2)
                std::memcpy(y + d2 * n, x + d2 * n, sizeof(double) * static_cast<size_t>(nDim));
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
    const bool mirror = hessian && cross_blocks_equal(hessian, nP, nM, dims->nDim);
    // The path is chosen once for the call, not at each array call.
    const math_kernels& mk = math_kernels_for(active_math_path());
    interrupt_pacer pacer;
    for (int32_t i = 0; i < dims->nSnp; ++i) {
        pacer.add(per_snp);
        const int32_t g = genotype_code(in.genotype[i]);
        if (g == 0 || g == 2) {
            for (int32_t c = 0; c < nCols; ++c) f[c] = candidate_q(in, i, c, dims).nq;
            mk.exp_n(f, f, static_cast<size_t>(nCols));
            for (int32_t c = 0; c < nCols; ++c) f[c] = 1.0 / (f[c] + 1.0);
            homozygous(dims, in, i, g, f, mat0, gradient, hessian);
        } else {
            if (nP == 0 || nM == 0) continue;
            het_columns(mk, in, i, dims, nCols, hessian != nullptr, terms);
            heterozygous(mk, dims, in, i, terms, mat0, gradient, hessian, mirror);
        }
    }
    if (mirror) copy_cross_blocks(hessian, nP, nM, dims->nDim);
}

}  // namespace snp
