#include "model/genotype_slope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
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

// nDim fixed at compile time for the common small values (D > 0), else
// read at run time (D = 0): the block updates are loops over nDim.
template <int D>
struct dim_count {
    int32_t runtime;
    int32_t get() const { return D > 0 ? D : runtime; }
};

// The scratch of one call, sized once.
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

// A run of pairs of one heterozygous SNP, k-major (pair x = j + k nP, as W
// stores them).
struct segment {
    int32_t het;    // index among the batch's heterozygous SNPs
    int32_t snp;    // SNP
    int64_t first;  // first pair
    int32_t count;  // pairs
};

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
    // log_frequencies and the scalar exp give them.
    void het_columns(const int32_t* snps, int32_t count) {
        double* q = s.F.data();
        double* nq = s.Q.data();
        for (int32_t t = 0; t < count; ++t) {
            double* qt = q + static_cast<ptrdiff_t>(t) * nCols;
            double* nqt = nq + static_cast<ptrdiff_t>(t) * nCols;
            columns_q(snps[t], [&](int32_t c, double v, double nv) {
                qt[c] = v;
                nqt[c] = nv;
            });
        }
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

    // Calls body(x, k, j0, j1) for each maternal k of the segment, with the
    // segment's pairs x ... x + (j1 - j0) - 1 being (j0 .. j1 - 1, k).
    template <class Body>
    void for_columns(const segment& g, Body body) const {
        auto k = static_cast<int32_t>(g.first / nP);
        auto j0 = static_cast<int32_t>(g.first % nP);
        for (int32_t x = 0, left = g.count; left > 0; ++k, j0 = 0) {
            const int32_t j1 = std::min(nP, j0 + left);
            body(x, k, j0, j1);
            x += j1 - j0;
            left -= j1 - j0;
        }
    }

    // The scalars of the pairs of `segs`, one after the other (`total` in
    // all): row r of args (rows of `total`) holds for each pair the scalar
    // of 0, 1: the gradient of slots j and nP + k; 2, 3: Hessian blocks
    // (j, j) and (nP + k, nP + k); 4: the cross blocks.
    // Calls body(x, p, m) for every pair of `segs` in order, x counting
    // from 0 over all of them, p and m the offsets of its paternal and
    // maternal column terms.
    template <class Body>
    void for_each_pair(const segment* segs, int32_t nsegs, Body body) const {
        int32_t x = 0;
        for (int32_t g = 0; g < nsegs; ++g) {
            const ptrdiff_t o = static_cast<ptrdiff_t>(segs[g].het) * nCols;
            auto k = static_cast<int32_t>(segs[g].first / nP);
            auto j = static_cast<int32_t>(segs[g].first % nP);
            for (int32_t t = 0; t < segs[g].count; ++t, ++x) {
                body(x, o + j, o + mat0 + k);
                if (++j == nP) j = 0, ++k;
            }
        }
    }

    void pair_scalars(const segment* segs, int32_t nsegs, int32_t total) {
        double* ell = s.ell.data();
        double* lb = s.lb.data();
        const double* lam = s.lam.data();
        const double* mu = s.mu.data();
        for_each_pair(segs, nsegs, [&](int32_t x, ptrdiff_t p, ptrdiff_t m) {
            ell[x] = lam[p] + mu[m];
            lb[x] = mu[p] + lam[m];
        });
        const size_t n = static_cast<size_t>(total);
        mk.logsum_xy_n(ell, lb, ell, n);
        double* args = s.args.data();
        const double* P = s.P.data();
        const ptrdiff_t stride = total;
        if (hessian) {
            for_each_pair(segs, nsegs, [&](int32_t x, ptrdiff_t p, ptrdiff_t m) {
                double* a = args + x;
                const double l = ell[x];
                const double E = lam[m] + lam[p] + mu[m] + mu[p];
                const double l2 = 2.0 * l;
                a[0] = P[p] - l;
                a[stride] = P[m] - l;
                a[2 * stride] = P[p] - l2;
                a[3 * stride] = P[m] - l2;
                a[4 * stride] = E - l2;
                a[5 * stride] = E - l;
            });
        } else {
            for_each_pair(segs, nsegs, [&](int32_t x, ptrdiff_t p, ptrdiff_t m) {
                args[x] = P[p] - ell[x];
                args[stride + x] = P[m] - ell[x];
            });
        }
        mk.exp_n(args, args, n * static_cast<size_t>(per_pair()));
        const double* F = s.F.data();
        const double* Q = s.Q.data();
        const double* sigma = s.sigma.data();
        double* wx = s.lb.data();  // the pairs' weights
        {
            int32_t x = 0;
            for (int32_t g = 0; g < nsegs; ++g) {
                const double* w = weight_column(in.W, segs[g].snp) + segs[g].first;
                for (int32_t t = 0; t < segs[g].count; ++t) wx[x++] = w[t];
            }
        }
        if (hessian) {
            for_each_pair(segs, nsegs, [&](int32_t x, ptrdiff_t p, ptrdiff_t m) {
                double* e = args + x;
                const double w = wx[x];
                const double M1 = F[p] * Q[m];
                const double M2 = Q[p] * F[m];
                e[0] = -(w * sigma[m] * e[0]);
                e[stride] = -(w * sigma[p] * e[stride]);
                e[2 * stride] = (F[p] * M1 - Q[p] * M2) * (sigma[m] * w) * e[2 * stride];
                e[3 * stride] = (F[m] * M2 - Q[m] * M1) * (sigma[p] * w) * e[3 * stride];
                e[4 * stride] = sigma[m] * w * sigma[p] * e[4 * stride] + 2.0 * w * e[5 * stride];
            });
        } else {
            for_each_pair(segs, nsegs, [&](int32_t x, ptrdiff_t p, ptrdiff_t m) {
                const double w = wx[x];
                args[x] = -(w * sigma[m] * args[x]);
                args[stride + x] = -(w * sigma[p] * args[stride + x]);
            });
        }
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

    // Adds the scalars of one segment. Every accumulator element meets its
    // pairs in the order of j outer, k inner: it takes one pair per SNP, or
    // the pairs of one j with k ascending, or of one k with j ascending.
    void accumulate_pairs(const segment& seg, const double* a, const double* e, ptrdiff_t stride) {
        const double* g1 = e;
        const double* g2 = e + stride;
        const double* h1 = e + 2 * stride;
        const double* h2 = e + 3 * stride;
        const double* cr = e + 4 * stride;
        if (seg.first == 0 && seg.count == pairs) {
            // the whole SNP: each slot's terms in one pass
            for (int32_t j = 0; j < nP; ++j) add_slot_terms(j, a, g1 + j, h1 + j, nP, nM);
            for (int32_t k = 0; k < nM; ++k)
                add_slot_terms(nP + k, a, g2 + static_cast<ptrdiff_t>(k) * nP,
                               h2 + static_cast<ptrdiff_t>(k) * nP, 1, nP);
        } else {
            for_columns(seg, [&](int32_t x, int32_t k, int32_t j0, int32_t j1) {
                for (int32_t j = j0; j < j1; ++j) add_slot_terms(j, a, g1 + x + j - j0, h1 + x + j - j0, 0, 1);
                add_slot_terms(nP + k, a, g2 + x, h2 + x, 1, j1 - j0);
            });
        }
        if (!hessian) return;
        for_columns(seg, [&](int32_t x, int32_t k, int32_t j0, int32_t j1) {
            for (int32_t j = j0; j < j1; ++j) {
                const double cross = cr[x + j - j0];
                add_block(j, nP + k, a, cross);
                // (nP + k, j) receives the same terms in the same order:
                // copied from (j, nP + k) at the end where both start equal.
                if (!mirror) add_block(nP + k, j, a, cross);
            }
        });
    }

    void run(int32_t snps_per_batch, interrupt_pacer& pacer, int64_t per_snp) {
        int32_t* hom_snps = s.hom_snps.data();
        int32_t* het_snps = s.het_snps.data();
        std::vector<segment> segs(static_cast<size_t>(snps_per_batch));
        const bool chunked = pairs > kBatchPairs;
        for (int32_t i0 = 0; i0 < dims->nSnp; i0 += snps_per_batch) {
            const int32_t nb = std::min(snps_per_batch, dims->nSnp - i0);
            pacer.add(per_snp * nb);
            int32_t nhom = 0, nhet = 0;
            for (int32_t t = 0; t < nb; ++t) {
                const int32_t g = genotype_code(in.genotype[i0 + t]);
                int32_t kind = -1;
                if (g == 0 || g == 2) {
                    kind = 0;
                    s.snp_slot[static_cast<size_t>(t)] = nhom;
                    hom_snps[nhom++] = i0 + t;
                } else if (pairs > 0) {
                    kind = 1;
                    s.snp_slot[static_cast<size_t>(t)] = nhet;
                    het_snps[nhet++] = i0 + t;
                }
                s.snp_kind[static_cast<size_t>(t)] = kind;
            }
            if (nhom > 0) hom_columns(hom_snps, nhom);
            if (nhet > 0) het_columns(het_snps, nhet);
            int32_t total = 0;
            if (!chunked && nhet > 0) {
                for (int32_t u = 0; u < nhet; ++u)
                    segs[static_cast<size_t>(u)] = {u, het_snps[u], 0, static_cast<int32_t>(pairs)};
                total = nhet * static_cast<int32_t>(pairs);
                pair_scalars(segs.data(), nhet, total);
            }
            for (int32_t t = 0; t < nb; ++t) {
                const int32_t i = i0 + t;
                const int32_t kind = s.snp_kind[static_cast<size_t>(t)];
                const int32_t u = s.snp_slot[static_cast<size_t>(t)];
                if (kind == 0) {
                    accumulate_hom(i, genotype_code(in.genotype[i]),
                                   s.f.data() + static_cast<ptrdiff_t>(u) * nCols);
                } else if (kind == 1) {
                    const snp_row<D> row = row_of(i);
                    if (!chunked) {
                        const segment& seg = segs[static_cast<size_t>(u)];
                        accumulate_pairs(seg, row.get(), s.args.data() + static_cast<ptrdiff_t>(u) * seg.count,
                                         total);
                        continue;
                    }
                    for (int64_t first = 0; first < pairs; first += kBatchPairs) {
                        const segment seg{u, i, first,
                                          static_cast<int32_t>(std::min<int64_t>(kBatchPairs, pairs - first))};
                        pair_scalars(&seg, 1, seg.count);
                        accumulate_pairs(seg, row.get(), s.args.data(), seg.count);
                    }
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
    slope_scratch s;
    s.f.resize(cols);
    for (auto* v : {&s.F, &s.Q, &s.tail, &s.lam, &s.mu, &s.sigma, &s.P}) v->resize(cols);
    s.ell.resize(pair_room);
    s.lb.resize(pair_room);
    s.args.resize(pair_room * per_pair);
    s.row.resize(static_cast<size_t>(nDim));
    s.marginal.resize(3 * (static_cast<size_t>(nP) + static_cast<size_t>(nM)));
    for (auto* v : {&s.snp_kind, &s.snp_slot, &s.hom_snps, &s.het_snps}) v->resize(static_cast<size_t>(nb));
    // Work of one SNP: its candidate terms, and a gradient (and Hessian)
    // block update for every slot and every pair.
    const int64_t blk = hessian ? int64_t{nDim} * nDim : nDim;
    const int64_t per_snp = int64_t{nCols} * (nDim + 1) + (pairs + nP + nM) * (blk + 1);
    const bool mirror = hessian && cross_blocks_equal(hessian, nP, nM, nDim);
    // The path is chosen once for the call, not at each array call.
    const math_kernels& mk = math_kernels_for(active_math_path());
    interrupt_pacer pacer;
    auto go = [&](auto d) {
        using pass_t = slope_pass<decltype(d)::value>;
        pass_t pass{dims, in, gradient, hessian, mirror, mk, {nDim}, nP, nM, mat0, nCols, pairs, s};
        pass.run(static_cast<int32_t>(nb), pacer, per_snp);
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
