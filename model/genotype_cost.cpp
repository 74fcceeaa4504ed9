#include "model/genotype_cost.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "core/interrupt.h"
#include "core/ordered_batches.h"
#include "core/vector_math.h"

namespace snp {

namespace {

// The scratch of one batch: its candidate and pair terms, and, where its
// pairs fit in one batch, every product its SNPs add to the total, in the
// order they are added.
struct cost_batch {
    std::vector<double> hom_l;              // homozygous: L(q) (g = 0) or L(-q) (g = 2)
    std::vector<double> q, nq, tail, lq, lnq;  // heterozygous
    std::vector<double> pa, pb;             // pair log-sums
    std::vector<double> margin;             // probRow, then probCol, of one SNP
    std::vector<double> prod;
    std::vector<int32_t> kind, slot, hom_snps, het_snps;
    int32_t i0 = 0, nb = 0;
    batch_kinds n;

    cost_batch(size_t cols, size_t pair_room, size_t margins, size_t products, size_t snps)
        : hom_l(cols), q(cols), nq(cols), tail(cols), lq(cols), lnq(cols), pa(pair_room), pb(pair_room),
          margin(margins), prod(products), kind(snps), slot(snps), hom_snps(snps), het_snps(snps) {}
};

template <int D>
struct cost_pass {
    const model_dims* dims;
    const genotype_inputs& in;
    const math_kernels& mk;
    int32_t nP, nM, mat0, nCols;
    int64_t pairs;

    template <class Out>
    void columns_q(int32_t i, Out out) const {
        candidate_columns<D>(in, i, dims->nDim, nCols, out);
    }

    // The SNPs i0 .. i0 + nb - 1 sorted by kind, and the candidate terms of
    // all of them: each exp and log stage one array call over the batch.
    void candidate_terms(cost_batch& s, int32_t i0, int32_t nb) const {
        s.i0 = i0;
        s.nb = nb;
        s.n = sort_batch(in.genotype, i0, nb, pairs > 0, s.kind.data(), s.slot.data(), s.hom_snps.data(),
                         s.het_snps.data());
        const int32_t nhom = s.n.hom, nhet = s.n.het;
        if (nhom > 0) {
            double* arg = s.hom_l.data();
            for (int32_t u = 0; u < nhom; ++u) {
                const int32_t i = s.hom_snps[static_cast<size_t>(u)];
                const bool zero = genotype_code(in.genotype[i]) == 0;
                double* a = arg + static_cast<ptrdiff_t>(u) * nCols;
                columns_q(i, [&](int32_t c, double v, double nv) { a[c] = zero ? v : nv; });
            }
            mk.logsum_xc_n(arg, 0.0, arg, static_cast<size_t>(nhom) * static_cast<size_t>(nCols));
        }
        if (nhet > 0) {
            for (int32_t u = 0; u < nhet; ++u) {
                const ptrdiff_t o = static_cast<ptrdiff_t>(u) * nCols;
                columns_q(s.het_snps[static_cast<size_t>(u)], [&](int32_t c, double v, double nv) {
                    s.q[static_cast<size_t>(o + c)] = v;
                    s.nq[static_cast<size_t>(o + c)] = nv;
                });
            }
            softplus_columns(mk, s.q.data(), s.nq.data(), nhet * nCols, s.tail.data(), s.lq.data(), s.lnq.data());
        }
    }

    // The pairs x = first .. first + count - 1 (j outer, k inner) of the
    // heterozygous SNP at column offset o, their log-sums into pa from `at`.
    void pair_arguments(cost_batch& s, ptrdiff_t o, int64_t first, int32_t count, int32_t at) const {
        auto j = static_cast<int32_t>(first / nM);
        auto k = static_cast<int32_t>(first % nM);
        const double* l = s.lq.data() + o;
        const double* ln = s.lnq.data() + o;
        for (int32_t x = 0; x < count; ++x) {
            s.pa[static_cast<size_t>(at + x)] = -l[j] - ln[mat0 + k];
            s.pb[static_cast<size_t>(at + x)] = -ln[j] - l[mat0 + k];
            if (++k == nM) k = 0, ++j;
        }
    }

    // w * pa of the pairs, in order, into p.
    void pair_products(int32_t i, int64_t first, int32_t count, const double* v, double* p) const {
        const double* w = weight_column(in.W, i);
        auto j = static_cast<int32_t>(first / nM);
        auto k = static_cast<int32_t>(first % nM);
        for (int32_t x = 0; x < count; ++x) {
            p[x] = w[j + static_cast<ptrdiff_t>(k) * nP] * v[x];
            if (++k == nM) k = 0, ++j;
        }
    }

    // The marginal-weighted terms of a homozygous SNP, in order, into p.
    void hom_products(cost_batch& s, int32_t i, const double* l, double* p) const {
        double* r = s.margin.data();
        double* c = r + nP;
        marginals(in.W, i, nP, nM, r, c);
        for (int32_t j = 0; j < nP; ++j) p[j] = r[j] * l[j];
        for (int32_t k = 0; k < nM; ++k) p[nP + k] = c[k] * l[mat0 + k];
    }

    // A batch whose pairs fit: its candidate terms and its pair log-sums.
    void batch_terms(cost_batch& s, int32_t i0, int32_t nb) const {
        candidate_terms(s, i0, nb);
        const int32_t nhet = s.n.het;
        const auto per = static_cast<int32_t>(pairs);
        if (nhet > 0) {
            for (int32_t u = 0; u < nhet; ++u) pair_arguments(s, static_cast<ptrdiff_t>(u) * nCols, 0, per, u * per);
            mk.logsum_xy_n(s.pa.data(), s.pb.data(), s.pa.data(), static_cast<size_t>(nhet) * static_cast<size_t>(per));
        }
    }

    // The batch's terms and then every product its SNPs add, SNP by SNP:
    // all a worker thread can do ahead of the sum.
    void form(cost_batch& s, int32_t i0, int32_t nb) const {
        batch_terms(s, i0, nb);
        const auto per = static_cast<int32_t>(pairs);
        double* p = s.prod.data();
        for (int32_t t = 0; t < nb; ++t) {
            const int32_t i = i0 + t;
            const int32_t u = s.slot[static_cast<size_t>(t)];
            if (s.kind[static_cast<size_t>(t)] == 0) {
                hom_products(s, i, s.hom_l.data() + static_cast<ptrdiff_t>(u) * nCols, p);
                p += nP + nM;
            } else if (s.kind[static_cast<size_t>(t)] == 1) {
                pair_products(i, 0, per, s.pa.data() + static_cast<ptrdiff_t>(u) * per, p);
                p += per;
            }
        }
    }

    // On one thread the products go straight into the total, as take adds
    // them, without the store and reload.
    double fold(cost_batch& s, double total) const {
        const auto per = static_cast<int32_t>(pairs);
        for (int32_t t = 0; t < s.nb; ++t) {
            const int32_t i = s.i0 + t;
            const int32_t u = s.slot[static_cast<size_t>(t)];
            if (s.kind[static_cast<size_t>(t)] == 0) {
                const double* l = s.hom_l.data() + static_cast<ptrdiff_t>(u) * nCols;
                double* r = s.margin.data();
                double* c = r + nP;
                marginals(in.W, i, nP, nM, r, c);
                for (int32_t j = 0; j < nP; ++j) total = r[j] * l[j] + total;
                for (int32_t k = 0; k < nM; ++k) total = c[k] * l[mat0 + k] + total;
            } else if (s.kind[static_cast<size_t>(t)] == 1) {
                const double* w = weight_column(in.W, i);
                const double* v = s.pa.data() + static_cast<ptrdiff_t>(u) * per;
                int32_t j = 0, k = 0;
                for (int32_t x = 0; x < per; ++x) {
                    total = total - w[j + static_cast<ptrdiff_t>(k) * nP] * v[x];
                    if (++k == nM) k = 0, ++j;
                }
            }
        }
        return total;
    }

    // The batch's products added to the total in the plain order: a
    // homozygous SNP's as product + total, a heterozygous one's as total -
    // product.
    double take(const cost_batch& s, double total) const {
        const double* p = s.prod.data();
        const auto per = static_cast<int32_t>(pairs);
        for (int32_t t = 0; t < s.nb; ++t) {
            if (s.kind[static_cast<size_t>(t)] == 0) {
                for (int32_t x = 0; x < nP + nM; ++x) total = p[x] + total;
                p += nP + nM;
            } else if (s.kind[static_cast<size_t>(t)] == 1) {
                for (int32_t x = 0; x < per; ++x) total = total - p[x];
                p += per;
            }
        }
        return total;
    }

    // A SNP with more pairs than a batch holds is worked alone (nb = 1),
    // its pairs in chunks, on the calling thread.
    double run_chunked(cost_batch& s, interrupt_pacer& pacer, int64_t per_snp) const {
        double total = 0.0;
        for (int32_t i = 0; i < dims->nSnp; ++i) {
            pacer.add(per_snp);
            candidate_terms(s, i, 1);
            if (s.kind[0] == 0) {
                hom_products(s, i, s.hom_l.data(), s.prod.data());
                for (int32_t x = 0; x < nP + nM; ++x) total = s.prod[static_cast<size_t>(x)] + total;
            } else if (s.kind[0] == 1) {
                for (int64_t first = 0; first < pairs; first += kBatchPairs) {
                    const auto count = static_cast<int32_t>(std::min<int64_t>(kBatchPairs, pairs - first));
                    pair_arguments(s, 0, first, count, 0);
                    mk.logsum_xy_n(s.pa.data(), s.pb.data(), s.pa.data(), static_cast<size_t>(count));
                    pair_products(i, first, count, s.pa.data(), s.prod.data());
                    for (int32_t x = 0; x < count; ++x) total = total - s.prod[static_cast<size_t>(x)];
                }
            }
        }
        return total;
    }
};

// The call when nDim = 0 and no SNP has a pair: the inputs then back no
// scratch entry per column (X holds nDim values per column, W a weight per
// pair and SNP), and the counts alone could ask for any amount of memory
// and time. Every homozygous term is then 0 * L(B[i]), a marginal of no
// weights times the one value all columns share, and adding that term
// again changes nothing (it is +-0 or NaN): one term per SNP gives the bits
// of them all.
double unbacked_cost(const model_dims* dims, const genotype_inputs& in, int32_t nCols) {
    interrupt_pacer pacer;
    double total = 0.0;
    for (int32_t i = 0; i < dims->nSnp; ++i) {
        pacer.add(1);
        const int32_t g = genotype_code(in.genotype[i]);
        if ((g != 0 && g != 2) || nCols == 0) continue;
        const q_pair v = candidate_q(in, i, 0, dims);
        const double l = g == 0 ? logsum_xy(v.q, 0.0) : logsum_xy(v.nq, 0.0);
        total = 0.0 * l + total;
    }
    return total;
}

}  // namespace

double genotypeCost(const model_dims* dims, const genotype_inputs& in) {
    return detail::genotype_cost_on(dims, in, -1);
}

double detail::genotype_cost_on(const model_dims* dims, const genotype_inputs& in, int32_t threads) {
    checkGenotypes(in.genotype, dims->nSnp);
    const int32_t nP = std::max(dims->nPaternal, 0);
    const int32_t nM = std::max(dims->nMaternal, 0);
    // Candidate column of maternal candidate k.
    const int32_t mat0 = dims->isSame != 0 ? 0 : nP;
    const int32_t nCols = dims->isSame != 0 ? nP : nP + nM;
    if (dims->nDim == 0 && (dims->nSnp <= 0 || nP == 0 || nM == 0)) return unbacked_cost(dims, in, nCols);
    if (dims->nSnp <= 0) return 0.0;
    const int64_t pairs = int64_t{nP} * nM;
    const int64_t nb = batch_snps(dims->nSnp, pairs, nCols);
    const size_t cols = static_cast<size_t>(nb) * static_cast<size_t>(nCols);
    const auto pair_room = static_cast<size_t>(std::max<int64_t>(1, std::min<int64_t>(nb * pairs, kBatchPairs)));
    // Work of one SNP: its candidate terms and its pair terms.
    const int64_t per_snp = int64_t{nCols} * (dims->nDim + 1) + pairs + 1;
    interrupt_pacer pacer;
    // The path is chosen once for the call, not at each array call.
    const math_kernels& mk = math_kernels_for(active_math_path());
    const bool chunked = pairs > kBatchPairs;
    const int32_t batches = static_cast<int32_t>((dims->nSnp + nb - 1) / nb);
    const int32_t workers = chunked ? 0 : threads >= 0 ? threads : batch_workers(batches, per_snp * dims->nSnp);
    const int32_t slots = workers > 0 ? 2 * workers + 2 : 1;
    // Products of one batch, kept only where they are formed apart from
    // the sum: a homozygous SNP has nP + nM, a heterozygous one its pairs
    // (one chunk where they do not fit).
    const auto products = workers > 0 || chunked
        ? static_cast<size_t>(nb * std::max<int64_t>(int64_t{nP} + nM, chunked ? kBatchPairs : pairs))
        : size_t{0};
    auto go = [&](auto d) {
        const cost_pass<decltype(d)::value> pass{dims, in, mk, nP, nM, mat0, nCols, pairs};
        std::vector<cost_batch> scratch;
        scratch.reserve(static_cast<size_t>(slots));
        for (int32_t s = 0; s < slots; ++s)
            scratch.emplace_back(cols, pair_room, static_cast<size_t>(nP) + static_cast<size_t>(nM), products,
                                 static_cast<size_t>(nb));
        if (chunked) return pass.run_chunked(scratch[0], pacer, per_snp);
        double total = 0.0;
        const auto snps = static_cast<int32_t>(nb);
        if (workers == 0) {
            cost_batch& s = scratch[0];
            for (int64_t i0 = 0; i0 < dims->nSnp; i0 += snps) {
                const auto n = static_cast<int32_t>(std::min<int64_t>(snps, dims->nSnp - i0));
                pacer.add(per_snp * n);
                pass.batch_terms(s, static_cast<int32_t>(i0), n);
                total = pass.fold(s, total);
            }
            return total;
        }
        ordered_batches(
            batches, workers, slots,
            [&](int32_t b, int32_t s) {
                const int32_t i0 = b * snps;
                pass.form(scratch[static_cast<size_t>(s)], i0, std::min(snps, dims->nSnp - i0));
            },
            [&](int32_t, int32_t s) {
                const cost_batch& batch = scratch[static_cast<size_t>(s)];
                pacer.add(per_snp * batch.nb);
                total = pass.take(batch, total);
            });
        return total;
    };
    switch (dims->nDim) {
        case 1: return go(std::integral_constant<int, 1>{});
        case 2: return go(std::integral_constant<int, 2>{});
        case 3: return go(std::integral_constant<int, 3>{});
        default: return go(std::integral_constant<int, 0>{});
    }
}

}  // namespace snp
