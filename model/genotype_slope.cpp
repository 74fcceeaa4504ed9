#include "model/genotype_slope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/interrupt.h"
#include "core/ordered_batches.h"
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

// nDim fixed at compile time for the common small values (D > 0), else
// read at run time (D = 0): the block updates are loops over nDim.
template <int D>
struct dim_count {
    int32_t runtime;
    int32_t get() const { return D > 0 ? D : runtime; }
};

// The scratch of one batch in flight (one a slot), sized once a call.
struct slope_scratch {
    // candidate terms, SNP-major: column c of the batch's t-th SNP of its
    // kind at t * nCols + c
    std::vector<double> f;                    // homozygous SNPs: f
    std::vector<double> F, Q, tail, lam, mu;  // heterozygous SNPs
    std::vector<double> sigma, P;
    // pair terms: ln h, then the exp arguments (per_pair rows of `total`),
    // which become the pair's scalars in place
    std::vector<double> ell, lb, args;
    std::vector<double> row;                  // A(i, :) of the SNP at hand (nDim at run time)
    std::vector<double> marginal;             // probRow, probCol, then the slots' scalars, of one SNP
    std::vector<int32_t> snp_kind;            // per SNP of the batch: -1 none, 0 hom, 1 het
    std::vector<int32_t> snp_slot;            // its index among its kind
    std::vector<int32_t> hom_snps, het_snps;
    int32_t nhet = 0;                         // heterozygous SNPs of the batch
};

// A(i, :) of one SNP: in registers when nDim is fixed.
template <int D>
struct snp_row {
    double v[static_cast<size_t>(D)];
    const double* get() const { return v; }
};
template <>
struct snp_row<0> {
    const double* p;
    const double* get() const { return p; }
};

// The pairs first .. first + count - 1 (k-major: pair x = j + k nP, as W
// stores them) of each of `snps` heterozygous SNPs: the terms of pair
// first + y of the u-th SNP at y * snps + u.
struct pair_run {
    int64_t first;
    int32_t count;
    int32_t snps;
};

// The element-wise stages of the pair scalars, along the SNPs of a batch
// for one pair (j, k): p* are the terms of column j, m* those of column
// nP + k. No two arrays overlap.
inline void pair_log_args(ptrdiff_t n, const double* __restrict lp, const double* __restrict up,
                          const double* __restrict lm, const double* __restrict um,
                          double* __restrict la, double* __restrict lb) {
    for (ptrdiff_t u = 0; u < n; ++u) {
        la[u] = lp[u] + um[u];
        lb[u] = up[u] + lm[u];
    }
}

inline void pair_gradient_args(ptrdiff_t n, const double* __restrict Pp, const double* __restrict Pm,
                               const double* __restrict l, double* __restrict a0, double* __restrict a1) {
    for (ptrdiff_t u = 0; u < n; ++u) {
        a0[u] = Pp[u] - l[u];
        a1[u] = Pm[u] - l[u];
    }
}

inline void pair_hessian_args(ptrdiff_t n, const double* __restrict lp, const double* __restrict up,
                              const double* __restrict lm, const double* __restrict um,
                              const double* __restrict Pp, const double* __restrict Pm,
                              const double* __restrict l, double* __restrict a2, double* __restrict a3,
                              double* __restrict a4, double* __restrict a5) {
    for (ptrdiff_t u = 0; u < n; ++u) {
        const double E = lm[u] + lp[u] + um[u] + up[u];
        const double l2 = 2.0 * l[u];
        a2[u] = Pp[u] - l2;
        a3[u] = Pm[u] - l2;
        a4[u] = E - l2;
        a5[u] = E - l[u];
    }
}

inline void pair_gradient_scalars(ptrdiff_t n, const double* __restrict w, const double* __restrict sp,
                                  const double* __restrict sm, double* __restrict e0,
                                  double* __restrict e1) {
    for (ptrdiff_t u = 0; u < n; ++u) {
        e0[u] = -(w[u] * sm[u] * e0[u]);
        e1[u] = -(w[u] * sp[u] * e1[u]);
    }
}

inline void pair_hessian_scalars(ptrdiff_t n, const double* __restrict w, const double* __restrict Fp,
                                 const double* __restrict Qp, const double* __restrict sp,
                                 const double* __restrict Fm, const double* __restrict Qm,
                                 const double* __restrict sm, double* __restrict e2, double* __restrict e3,
                                 double* __restrict e4, const double* __restrict e5) {
    for (ptrdiff_t u = 0; u < n; ++u) {
        const double M1 = Fp[u] * Qm[u];
        const double M2 = Qp[u] * Fm[u];
        e2[u] = (Fp[u] * M1 - Qp[u] * M2) * (sm[u] * w[u]) * e2[u];
        e3[u] = (Fm[u] * M2 - Qm[u] * M1) * (sp[u] * w[u]) * e3[u];
        e4[u] = sm[u] * w[u] * sp[u] * e4[u] + 2.0 * w[u] * e5[u];
    }
}

template <int D>
struct slope_pass {
    const model_dims* dims;
    const genotype_inputs& in;
    mat2d* gradient;
    mat2d* hessian;
    bool mirror;
    const math_kernels& mk;
    dim_count<D> nd;
    int32_t nP, nM, mat0, nCols;
    int64_t pairs;  // pairs of a heterozygous SNP
    slope_scratch& s;

    static constexpr size_t kD = static_cast<size_t>(D > 0 ? D : 1);

    int32_t per_pair() const { return hessian ? 6 : 2; }

    snp_row<D> row_of(int32_t i) {
        const double* a = in.A->data + i;
        const ptrdiff_t stride = in.A->rows;
        snp_row<D> r;
        if constexpr (D > 0) {
            for (int32_t d = 0; d < D; ++d) r.v[d] = a[d * stride];
        } else {
            for (int32_t d = 0; d < nd.get(); ++d) s.row[static_cast<size_t>(d)] = a[d * stride];
            r.p = s.row.data();
        }
        return r;
    }

    template <class Out>
    void columns_q(int32_t i, Out out) const {
        candidate_columns<D>(in, i, nd.get(), nCols, out);
    }

    // f = 1 / (exp(-q) + 1) of every column of the batch's homozygous SNPs.
    void hom_columns(const int32_t* snps, int32_t count) {
        double* f = s.f.data();
        for (int32_t t = 0; t < count; ++t) {
            double* ft = f + static_cast<ptrdiff_t>(t) * nCols;
            columns_q(snps[t], [&](int32_t c, double, double nq) { ft[c] = nq; });
        }
        const size_t n = static_cast<size_t>(count) * static_cast<size_t>(nCols);
        mk.exp_n(f, f, n);
        for (size_t c = 0; c < n; ++c) f[c] = 1.0 / (f[c] + 1.0);
    }

    // ln f, ln(1 - f), f, 1 - f (second derivatives only), 1 - 2f and
    // ln(f (1 - f)) of every column of the batch's heterozygous SNPs, as
    // log_frequencies and the scalar exp give them; column c of the t-th
    // at c * count + t, so that the pair stages run along the SNPs.
    void het_columns(const int32_t* snps, int32_t count) {
        double* q = s.F.data();
        double* nq = s.Q.data();
        for (int32_t t = 0; t < count; ++t)
            columns_q(snps[t], [&](int32_t c, double v, double nv) {
                q[static_cast<ptrdiff_t>(c) * count + t] = v;
                nq[static_cast<ptrdiff_t>(c) * count + t] = nv;
            });
        const int32_t n = count * nCols;
        double* lam = s.lam.data();
        double* mu = s.mu.data();
        log_frequency_columns(mk, q, nq, n, s.tail.data(), lam, mu);
        const size_t un = static_cast<size_t>(n);
        mk.exp_n(lam, q, un);  // F
        if (hessian) mk.exp_n(mu, nq, un);  // Q
        double* sigma = s.sigma.data();
        double* P = s.P.data();
        for (int32_t c = 0; c < n; ++c) {
            sigma[c] = q[c] * (-2.0) + 1.0;
            P[c] = mu[c] + lam[c];
        }
    }

    // Calls body(y, k, j0, j1) for each maternal k of the run, its pairs
    // (j0 .. j1 - 1, k) being y .. y + (j1 - j0) - 1 of the run.
    template <class Body>
    void for_columns(const pair_run& g, Body body) const {
        auto k = static_cast<int32_t>(g.first / nP);
        auto j0 = static_cast<int32_t>(g.first % nP);
        for (int32_t y = 0, left = g.count; left > 0; ++k, j0 = 0) {
            const int32_t j1 = std::min(nP, j0 + left);
            body(y, k, j0, j1);
            y += j1 - j0;
            left -= j1 - j0;
        }
    }

    // Calls body(o, p, m) for every pair of the run: o, p, m the offsets of
    // its terms, of column j's and of column nP + k's for its first SNP.
    template <class Body>
    void for_each_pair(const pair_run& g, Body body) const {
        const ptrdiff_t nh = g.snps;
        for_columns(g, [&](int32_t y, int32_t k, int32_t j0, int32_t j1) {
            const ptrdiff_t m = (mat0 + k) * nh;
            for (int32_t j = j0; j < j1; ++j) body((y + j - j0) * nh, j * nh, m);
        });
    }

    // The scalars of the run's pairs: row r of args (rows of `total` =
    // count * snps) holds for each pair the scalar of 0, 1: the gradient of
    // slots j and nP + k; 2, 3: Hessian blocks (j, j) and (nP + k, nP + k);
    // 4: the cross blocks.
    void pair_scalars(const pair_run& g, const int32_t* snps) {
        const ptrdiff_t nh = g.snps;
        const ptrdiff_t total = g.count * nh;
        double* ell = s.ell.data();
        double* lb = s.lb.data();
        const double* lam = s.lam.data();
        const double* mu = s.mu.data();
        for_each_pair(g, [&](ptrdiff_t o, ptrdiff_t p, ptrdiff_t m) {
            pair_log_args(nh, lam + p, mu + p, lam + m, mu + m, ell + o, lb + o);
        });
        const auto n = static_cast<size_t>(total);
        mk.logsum_xy_n(ell, lb, ell, n);
        double* args = s.args.data();
        const double* P = s.P.data();
        for_each_pair(g, [&](ptrdiff_t o, ptrdiff_t p, ptrdiff_t m) {
            double* a = args + o;
            pair_gradient_args(nh, P + p, P + m, ell + o, a, a + total);
            if (hessian)
                pair_hessian_args(nh, lam + p, mu + p, lam + m, mu + m, P + p, P + m, ell + o, a + 2 * total,
                                  a + 3 * total, a + 4 * total, a + 5 * total);
        });
        mk.exp_n(args, args, n * static_cast<size_t>(per_pair()));
        const double* F = s.F.data();
        const double* Q = s.Q.data();
        const double* sigma = s.sigma.data();
        double* wx = s.lb.data();  // the pairs' weights
        for (ptrdiff_t u = 0; u < nh; ++u) {
            const double* w = weight_column(in.W, snps[u]) + g.first;
            for (ptrdiff_t y = 0; y < g.count; ++y) wx[y * nh + u] = w[y];
        }
        for_each_pair(g, [&](ptrdiff_t o, ptrdiff_t p, ptrdiff_t m) {
            double* e = args + o;
            pair_gradient_scalars(nh, wx + o, sigma + p, sigma + m, e, e + total);
            if (hessian)
                pair_hessian_scalars(nh, wx + o, F + p, Q + p, sigma + p, F + m, Q + m, sigma + m,
                                     e + 2 * total, e + 3 * total, e + 4 * total, e + 5 * total);
        });
    }

    double* grad_slot(int32_t slot) const {
        return gradient->data + static_cast<ptrdiff_t>(slot) * gradient->rows;
    }
    double* block(int32_t a, int32_t b) const {
        const int32_t nDim = nd.get();
        return hessian->data + static_cast<ptrdiff_t>(a) * nDim +
               static_cast<ptrdiff_t>(b) * nDim * hessian->rows;
    }
    // g[d] = a[d] x + g[d]
    void add_gradient(int32_t slot, const double* a, double x) const {
        double* g = grad_slot(slot);
        for (int32_t d = 0; d < nd.get(); ++d) g[d] = a[d] * x + g[d];
    }
    // e(d1, d2) = (a[d1] x) a[d2] + e(d1, d2)
    void add_block(int32_t sa, int32_t sb, const double* a, double x) const {
        const int32_t nDim = nd.get();
        const ptrdiff_t n = hessian->rows;
        double* e = block(sa, sb);
        for (int32_t d2 = 0; d2 < nDim; ++d2) {
            double* col = e + d2 * n;
            const double b = a[d2];
            for (int32_t d1 = 0; d1 < nDim; ++d1) col[d1] = (a[d1] * x) * b + col[d1];
        }
    }

    // A slot's gradient and its diagonal block take `count` terms, scalars
    // g[t * step] and h[t * step], in order (h unread without a Hessian).
    void add_slot_terms(int32_t slot, const double* a, const double* g, const double* h,
                        ptrdiff_t step, int32_t count) const {
        if constexpr (D > 0) {
            double* gp = grad_slot(slot);
            double acc[kD];
            for (int32_t d = 0; d < D; ++d) acc[d] = gp[d];
            for (int32_t t = 0; t < count; ++t) {
                const double x = g[t * step];
                for (int32_t d = 0; d < D; ++d) acc[d] = a[d] * x + acc[d];
            }
            for (int32_t d = 0; d < D; ++d) gp[d] = acc[d];
            if (!hessian) return;
            double* e = block(slot, slot);
            const ptrdiff_t n = hessian->rows;
            double blk[kD * kD];
            for (int32_t d2 = 0; d2 < D; ++d2)
                for (int32_t d1 = 0; d1 < D; ++d1) blk[d1 + d2 * D] = e[d1 + d2 * n];
            for (int32_t t = 0; t < count; ++t) {
                const double x = h[t * step];
                double ax[kD];
                for (int32_t d1 = 0; d1 < D; ++d1) ax[d1] = a[d1] * x;
                for (int32_t d2 = 0; d2 < D; ++d2)
                    for (int32_t d1 = 0; d1 < D; ++d1) blk[d1 + d2 * D] = ax[d1] * a[d2] + blk[d1 + d2 * D];
            }
            for (int32_t d2 = 0; d2 < D; ++d2)
                for (int32_t d1 = 0; d1 < D; ++d1) e[d1 + d2 * n] = blk[d1 + d2 * D];
        } else {
            for (int32_t t = 0; t < count; ++t) {
                add_gradient(slot, a, g[t * step]);
                if (hessian) add_block(slot, slot, a, h[t * step]);
            }
        }
    }

    void accumulate_hom(int32_t i, int32_t g, const double* f) {
        const snp_row<D> row = row_of(i);
        const double* a = row.get();
        double* r = s.marginal.data();
        double* c = r + nP;
        marginals(in.W, i, nP, nM, r, c);
        // the slots' scalars (c follows r), then their terms
        const int32_t S = nP + nM;
        double* gs = c + nM;
        double* hs = gs + S;
        auto scalars = [&](int32_t t0, int32_t t1, const double* fs) {
            if (g == 2) {
                for (int32_t t = t0; t < t1; ++t) {
                    gs[t] = -r[t] * (1.0 - fs[t - t0]);
                    hs[t] = r[t] * (1.0 - fs[t - t0]) * fs[t - t0];
                }
            } else {
                for (int32_t t = t0; t < t1; ++t) {
                    gs[t] = r[t] * fs[t - t0];
                    hs[t] = (1.0 - fs[t - t0]) * r[t] * fs[t - t0];
                }
            }
        };
        scalars(0, nP, f);
        scalars(nP, S, f + mat0);
        for (int32_t t = 0; t < S; ++t) add_slot_terms(t, a, gs + t, hs + t, 0, 1);
    }

    // Adds the scalars of the run's pairs of its u-th SNP. Every
    // accumulator element meets its pairs in the order of j outer, k inner:
    // it takes one pair per SNP, or the pairs of one j with k ascending, or
    // of one k with j ascending.
    void accumulate_pairs(const pair_run& g, int32_t u, const double* a) {
        const ptrdiff_t nh = g.snps;
        const ptrdiff_t stride = static_cast<ptrdiff_t>(g.count) * nh;
        const double* e = s.args.data() + u;
        const double* g1 = e;
        const double* g2 = e + stride;
        const double* h1 = e + 2 * stride;
        const double* h2 = e + 3 * stride;
        const double* cr = e + 4 * stride;
        if (g.first == 0 && g.count == pairs) {
            // the whole SNP: each slot's terms in one pass
            for (int32_t j = 0; j < nP; ++j) add_slot_terms(j, a, g1 + j * nh, h1 + j * nh, nP * nh, nM);
            for (int32_t k = 0; k < nM; ++k) {
                const ptrdiff_t o = static_cast<ptrdiff_t>(k) * nP * nh;
                add_slot_terms(nP + k, a, g2 + o, h2 + o, nh, nP);
            }
        } else {
            for_columns(g, [&](int32_t y, int32_t k, int32_t j0, int32_t j1) {
                for (int32_t j = j0; j < j1; ++j) {
                    const ptrdiff_t o = (y + j - j0) * nh;
                    add_slot_terms(j, a, g1 + o, h1 + o, 0, 1);
                }
                add_slot_terms(nP + k, a, g2 + y * nh, h2 + y * nh, nh, j1 - j0);
            });
        }
        if (!hessian) return;
        for_columns(g, [&](int32_t y, int32_t k, int32_t j0, int32_t j1) {
            for (int32_t j = j0; j < j1; ++j) {
                const double cross = cr[(y + j - j0) * nh];
                add_block(j, nP + k, a, cross);
                // (nP + k, j) receives the same terms in the same order:
                // copied from (j, nP + k) at the end where both start equal.
                if (!mirror) add_block(nP + k, j, a, cross);
            }
        });
    }

    // The SNPs i0 .. i0 + nb - 1 sorted by kind, their candidate terms and,
    // where the pairs fit in one batch, the pairs' scalars: everything a
    // worker thread can do ahead of the sums. Writes the scratch alone.
    void form_batch(int32_t i0, int32_t nb) {
        const batch_kinds n = sort_batch(in.genotype, i0, nb, pairs > 0, s.snp_kind.data(), s.snp_slot.data(),
                                         s.hom_snps.data(), s.het_snps.data());
        s.nhet = n.het;
        if (n.hom > 0) hom_columns(s.hom_snps.data(), n.hom);
        if (n.het > 0) het_columns(s.het_snps.data(), n.het);
        if (pairs <= kBatchPairs && n.het > 0) pair_scalars({0, static_cast<int32_t>(pairs), n.het}, s.het_snps.data());
    }

    // The batch's terms added into the gradient and Hessian, SNP by SNP in
    // order, on the calling thread; a SNP with more pairs than a batch
    // holds (worked alone) forms its pairs here, in chunks.
    void take_batch(int32_t i0, int32_t nb) {
        const bool chunked = pairs > kBatchPairs;
        const pair_run whole{0, static_cast<int32_t>(pairs), s.nhet};
        for (int32_t t = 0; t < nb; ++t) {
            int32_t i = i0 + t;
            const int32_t kind = s.snp_kind[static_cast<size_t>(t)];
            const int32_t u = s.snp_slot[static_cast<size_t>(t)];
            if (kind == 0) {
                accumulate_hom(i, genotype_code(in.genotype[i]), s.f.data() + static_cast<ptrdiff_t>(u) * nCols);
            } else if (kind == 1) {
                const snp_row<D> row = row_of(i);
                if (!chunked) {
                    accumulate_pairs(whole, u, row.get());
                    continue;
                }
                for (int64_t first = 0; first < pairs; first += kBatchPairs) {
                    const pair_run run{first, static_cast<int32_t>(std::min<int64_t>(kBatchPairs, pairs - first)), 1};
                    pair_scalars(run, &i);
                    accumulate_pairs(run, 0, row.get());
                }
            }
        }
    }
};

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
    detail::add_slope_terms_on(dims, in, gradient, hessian, -1);
}

void detail::add_slope_terms_on(const model_dims* dims, const genotype_inputs& in, mat2d* gradient,
                                mat2d* hessian, int32_t threads) {
    if (dims->nSnp <= 0) return;
    const int32_t nP = std::max(dims->nPaternal, 0);
    const int32_t nM = std::max(dims->nMaternal, 0);
    const int32_t nDim = std::max(dims->nDim, 0);
    const int32_t mat0 = dims->isSame != 0 ? 0 : nP;
    const int32_t nCols = dims->isSame != 0 ? nP : nP + nM;
    const int64_t pairs = int64_t{nP} * nM;
    const int64_t nb = batch_snps(dims->nSnp, pairs, nCols);
    const size_t cols = static_cast<size_t>(nb) * static_cast<size_t>(nCols);
    const auto pair_room = static_cast<size_t>(std::max<int64_t>(1, std::min<int64_t>(nb * pairs, kBatchPairs)));
    const size_t per_pair = hessian ? 6 : 2;
    // Work of one SNP: its candidate terms, and a gradient (and Hessian)
    // block update for every slot and every pair.
    const int64_t blk = hessian ? int64_t{nDim} * nDim : nDim;
    const int64_t per_snp = int64_t{nCols} * (nDim + 1) + (pairs + nP + nM) * (blk + 1);
    const auto snps = static_cast<int32_t>(nb);
    const auto batches = static_cast<int32_t>((int64_t{dims->nSnp} + nb - 1) / nb);
    const int32_t workers = pairs > kBatchPairs ? 0 : threads >= 0 ? threads : batch_workers(batches, per_snp * dims->nSnp);
    const int32_t slots = workers > 0 ? 2 * workers + 2 : 1;
    std::vector<slope_scratch> scratch(static_cast<size_t>(slots));
    for (slope_scratch& s : scratch) {
        s.f.resize(cols);
        for (auto* v : {&s.F, &s.Q, &s.tail, &s.lam, &s.mu, &s.sigma, &s.P}) v->resize(cols);
        s.ell.resize(pair_room);
        s.lb.resize(pair_room);
        s.args.resize(pair_room * per_pair);
        s.row.resize(static_cast<size_t>(nDim));
        s.marginal.resize(3 * (static_cast<size_t>(nP) + static_cast<size_t>(nM)));
        for (auto* v : {&s.snp_kind, &s.snp_slot, &s.hom_snps, &s.het_snps}) v->resize(static_cast<size_t>(nb));
    }
    const bool mirror = hessian && cross_blocks_equal(hessian, nP, nM, nDim);
    // The path is chosen once for the call, not at each array call.
    const math_kernels& mk = math_kernels_for(active_math_path());
    interrupt_pacer pacer;
    auto go = [&](auto d) {
        using pass_t = slope_pass<decltype(d)::value>;
        // One pass a slot, each over its own scratch.
        std::vector<pass_t> passes;
        passes.reserve(scratch.size());
        for (slope_scratch& s : scratch)
            passes.push_back(pass_t{dims, in, gradient, hessian, mirror, mk, {nDim}, nP, nM, mat0, nCols, pairs, s});
        ordered_batches(
            batches, workers, slots,
            [&](int32_t b, int32_t slot) {
                const int32_t i0 = b * snps;
                passes[static_cast<size_t>(slot)].form_batch(i0, std::min(snps, dims->nSnp - i0));
            },
            [&](int32_t b, int32_t slot) {
                const int32_t i0 = b * snps;
                const int32_t n = std::min(snps, dims->nSnp - i0);
                pacer.add(per_snp * n);
                passes[static_cast<size_t>(slot)].take_batch(i0, n);
            });
    };
    switch (nDim) {
        case 1: go(std::integral_constant<int, 1>{}); break;
        case 2: go(std::integral_constant<int, 2>{}); break;
        case 3: go(std::integral_constant<int, 3>{}); break;
        default: go(std::integral_constant<int, 0>{}); break;
    }
    if (mirror) copy_cross_blocks(hessian, nP, nM, nDim);
}

}  // namespace snp
