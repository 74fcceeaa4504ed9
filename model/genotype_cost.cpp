#include "model/genotype_cost.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "core/interrupt.h"
#include "core/vector_math.h"

namespace snp {

namespace {

template <int D>
struct cost_pass {
    const model_dims* dims;
    const genotype_inputs& in;
    const math_kernels& mk;
    int32_t nP, nM, mat0, nCols;
    int64_t pairs;
    // column terms, SNP-major (t * nCols + c for the t-th SNP of its kind)
    std::vector<double> hom_l;              // homozygous: L(q) (g = 0) or L(-q) (g = 2)
    std::vector<double> q, nq, tail, lq, lnq;  // heterozygous
    std::vector<double> pa, pb;             // pair log-sums
    std::vector<double> margin;             // probRow, then probCol, of one SNP
    std::vector<int32_t> kind, slot, hom_snps, het_snps;

    template <class Out>
    void columns_q(int32_t i, Out out) const {
        candidate_columns<D>(in, i, dims->nDim, nCols, out);
    }

    // The pairs x = first .. first + count - 1 (j outer, k inner) of the
    // heterozygous SNP at column offset o, their log-sums into pa from `at`.
    void pair_arguments(ptrdiff_t o, int64_t first, int32_t count, int32_t at) {
        auto j = static_cast<int32_t>(first / nM);
        auto k = static_cast<int32_t>(first % nM);
        const double* l = lq.data() + o;
        const double* ln = lnq.data() + o;
        for (int32_t x = 0; x < count; ++x) {
            pa[static_cast<size_t>(at + x)] = -l[j] - ln[mat0 + k];
            pb[static_cast<size_t>(at + x)] = -ln[j] - l[mat0 + k];
            if (++k == nM) k = 0, ++j;
        }
    }

    // total - w * pa over the pairs, in order.
    double fold_pairs(double total, int32_t i, int64_t first, int32_t count, const double* v) const {
        const double* w = weight_column(in.W, i);
        auto j = static_cast<int32_t>(first / nM);
        auto k = static_cast<int32_t>(first % nM);
        for (int32_t x = 0; x < count; ++x) {
            total = total - w[j + static_cast<ptrdiff_t>(k) * nP] * v[x];
            if (++k == nM) k = 0, ++j;
        }
        return total;
    }

    double fold_hom(double total, int32_t i, const double* l) {
        double* r = margin.data();
        double* c = r + nP;
        marginals(in.W, i, nP, nM, r, c);
        for (int32_t j = 0; j < nP; ++j) total = r[j] * l[j] + total;
        for (int32_t k = 0; k < nM; ++k) total = c[k] * l[mat0 + k] + total;
        return total;
    }

    double run(int32_t snps_per_batch, interrupt_pacer& pacer, int64_t per_snp) {
        const bool chunked = pairs > kBatchPairs;
        double total = 0.0;
        for (int32_t i0 = 0; i0 < dims->nSnp; i0 += snps_per_batch) {
            const int32_t nb = std::min(snps_per_batch, dims->nSnp - i0);
            pacer.add(per_snp * nb);
            const batch_kinds n = sort_batch(in.genotype, i0, nb, pairs > 0, kind.data(), slot.data(),
                                             hom_snps.data(), het_snps.data());
            const int32_t nhom = n.hom, nhet = n.het;
            if (nhom > 0) {
                double* arg = hom_l.data();
                for (int32_t u = 0; u < nhom; ++u) {
                    const int32_t i = hom_snps[static_cast<size_t>(u)];
                    const bool zero = genotype_code(in.genotype[i]) == 0;
                    double* a = arg + static_cast<ptrdiff_t>(u) * nCols;
                    columns_q(i, [&](int32_t c, double v, double nv) { a[c] = zero ? v : nv; });
                }
                mk.logsum_xc_n(arg, 0.0, arg, static_cast<size_t>(nhom) * static_cast<size_t>(nCols));
            }
            if (nhet > 0) {
                for (int32_t u = 0; u < nhet; ++u) {
                    const ptrdiff_t o = static_cast<ptrdiff_t>(u) * nCols;
                    columns_q(het_snps[static_cast<size_t>(u)], [&](int32_t c, double v, double nv) {
                        q[static_cast<size_t>(o + c)] = v;
                        nq[static_cast<size_t>(o + c)] = nv;
                    });
                }
                softplus_columns(mk, q.data(), nq.data(), nhet * nCols, tail.data(), lq.data(), lnq.data());
                if (!chunked) {
                    const auto per = static_cast<int32_t>(pairs);
                    for (int32_t u = 0; u < nhet; ++u)
                        pair_arguments(static_cast<ptrdiff_t>(u) * nCols, 0, per, u * per);
                    mk.logsum_xy_n(pa.data(), pb.data(), pa.data(), static_cast<size_t>(nhet) * static_cast<size_t>(per));
                }
            }
            for (int32_t t = 0; t < nb; ++t) {
                const int32_t i = i0 + t;
                const int32_t u = slot[static_cast<size_t>(t)];
                if (kind[static_cast<size_t>(t)] == 0) {
                    total = fold_hom(total, i, hom_l.data() + static_cast<ptrdiff_t>(u) * nCols);
                } else if (kind[static_cast<size_t>(t)] == 1) {
                    if (!chunked) {
                        total = fold_pairs(total, i, 0, static_cast<int32_t>(pairs),
                                           pa.data() + static_cast<ptrdiff_t>(u) * pairs);
                        continue;
                    }
                    for (int64_t first = 0; first < pairs; first += kBatchPairs) {
                        const auto count = static_cast<int32_t>(std::min<int64_t>(kBatchPairs, pairs - first));
                        pair_arguments(static_cast<ptrdiff_t>(u) * nCols, first, count, 0);
                        mk.logsum_xy_n(pa.data(), pb.data(), pa.data(), static_cast<size_t>(count));
                        total = fold_pairs(total, i, first, count, pa.data());
                    }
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
    auto go = [&](auto d) {
        cost_pass<decltype(d)::value> pass{dims, in, mk, nP, nM, mat0, nCols, pairs,
                                           {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        for (auto* v : {&pass.hom_l, &pass.q, &pass.nq, &pass.tail, &pass.lq, &pass.lnq}) v->resize(cols);
        pass.pa.resize(pair_room);
        pass.pb.resize(pair_room);
        pass.margin.resize(static_cast<size_t>(nP) + static_cast<size_t>(nM));
        for (auto* v : {&pass.kind, &pass.slot, &pass.hom_snps, &pass.het_snps}) v->resize(static_cast<size_t>(nb));
        return pass.run(static_cast<int32_t>(nb), pacer, per_snp);
    };
    switch (dims->nDim) {
        case 1: return go(std::integral_constant<int, 1>{});
        case 2: return go(std::integral_constant<int, 2>{});
        case 3: return go(std::integral_constant<int, 3>{});
        default: return go(std::integral_constant<int, 0>{});
    }
}

}  // namespace snp
