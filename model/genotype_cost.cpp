#include "model/genotype_cost.h"

#include <algorithm>
#include <vector>

#include "core/interrupt.h"
#include "core/vector_math.h"

namespace snp {

namespace {

// Softplus values of every column a candidate reads, for one SNP, and the
// arguments they are formed from.
struct column_terms {
    std::vector<double> lq;   // L(q)
    std::vector<double> lnq;  // L(-q)
    std::vector<double> q;
    std::vector<double> nq;
    std::vector<double> tail;  // logsum_tail argument, then value
};

// Pairs per batch of the heterozygous terms: the log-sums of a batch are
// independent and run as one array call; the fold over them keeps its order.
constexpr int32_t kPairBatch = 256;

// lq[c] = L(q) and lnq[c] = L(nq) as softplus_pair gives them, the shared
// tails of all columns taken at once.
void softplus_columns(const math_kernels& mk, const genotype_inputs& in, int32_t i, const model_dims* dims,
                      int32_t nCols, column_terms& t) {
    // Raw pointers: the columns count in the host's signed 32 bits.
    double* tail = t.tail.data();
    double* q = t.q.data();
    double* nq = t.nq.data();
    double* lq = t.lq.data();
    double* lnq = t.lnq.data();
    for (int32_t c = 0; c < nCols; ++c) {
        const q_pair v = candidate_q(in, i, c, dims);
        q[c] = v.q;
        nq[c] = v.nq;
    }
    shared_tails(mk, q, nq, nCols, tail);
    for (int32_t c = 0; c < nCols; ++c) {
        const q_pair v{q[c], nq[c]};
        if (!shares_tail(v)) {
            softplus_pair(v, &lq[c], &lnq[c]);
            continue;
        }
        const double tc = tail[c];
        if (v.q > 0.0) {
            lq[c] = v.q + tc;
            lnq[c] = 0.0 + tc;
        } else {
            lq[c] = 0.0 + tc;
            lnq[c] = v.nq + tc;
        }
    }
}

}  // namespace

double genotypeCost(const model_dims* dims, const genotype_inputs& in) {
    checkGenotypes(in.genotype, dims->nSnp);
    const int32_t nP = std::max(dims->nPaternal, 0);
    const int32_t nM = std::max(dims->nMaternal, 0);
    // Candidate column of maternal candidate k.
    const int32_t mat0 = dims->isSame != 0 ? 0 : nP;
    const int32_t nCols = dims->isSame != 0 ? nP : nP + nM;
    // The path is chosen once for the call, not at each array call.
    const math_kernels& mk = math_kernels_for(active_math_path());
    // The inputs back one scratch entry per column (X holds nDim values per
    // column, W a weight per pair and SNP) except when nDim = 0 and no SNP
    // has a pair: the counts alone could then ask for any amount of memory
    // and time. Every homozygous term is then 0 * L(B[i]), a marginal of no
    // weights times the one value all columns share, and adding that term
    // again changes nothing (it is +-0 or NaN): one term per SNP gives the
    // bits of them all.
    const bool unbacked = dims->nDim == 0 && (dims->nSnp == 0 || nP == 0 || nM == 0);
    const int32_t nScratch = unbacked ? 0 : nCols;
    const auto scratch = static_cast<size_t>(nScratch);
    column_terms t{std::vector<double>(scratch), std::vector<double>(scratch),
                   std::vector<double>(scratch), std::vector<double>(scratch),
                   std::vector<double>(scratch)};
    double pa[kPairBatch], pb[kPairBatch];
    double* lq = t.lq.data();
    double* lnq = t.lnq.data();

    // Work of one SNP: its candidate terms and its pair terms.
    const int64_t per_snp = int64_t{nCols} * (dims->nDim + 1) + int64_t{nP} * nM + 1;
    interrupt_pacer pacer;
    double total = 0.0;
    for (int32_t i = 0; i < dims->nSnp; ++i) {
        pacer.add(per_snp);
        const int32_t g = genotype_code(in.genotype[i]);
        if (g == 0 || g == 2) {
            if (unbacked) {
                if (nCols == 0) continue;
                const q_pair v = candidate_q(in, i, 0, dims);
                const double l = g == 0 ? logsum_xy(v.q, 0.0) : logsum_xy(v.nq, 0.0);
                total = 0.0 * l + total;
                continue;
            }
            double* arg = t.q.data();
            for (int32_t c = 0; c < nCols; ++c) {
                const q_pair v = candidate_q(in, i, c, dims);
                arg[c] = g == 0 ? v.q : v.nq;
            }
            mk.logsum_xc_n(arg, 0.0, lq, scratch);
            for (int32_t j = 0; j < nP; ++j)
                total = probRow(in.W, j, i, dims) * lq[j] + total;
            for (int32_t k = 0; k < nM; ++k)
                total = probCol(in.W, k, i, dims) * lq[mat0 + k] + total;
        } else {
            if (nP == 0 || nM == 0) continue;
            softplus_columns(mk, in, i, dims, nCols, t);
            const double* w = weight_column(in.W, i);
            // Pairs (j, k) in order j, then k, in batches.
            const int64_t pairs = int64_t{nP} * nM;
            for (int64_t first = 0; first < pairs; first += kPairBatch) {
                const int32_t count = static_cast<int32_t>(std::min<int64_t>(kPairBatch, pairs - first));
                const int32_t j0 = static_cast<int32_t>(first / nM);
                const int32_t k0 = static_cast<int32_t>(first % nM);
                for (int32_t p = 0, j = j0, k = k0; p < count; ++p) {
                    pa[p] = -lq[j] - lnq[mat0 + k];
                    pb[p] = -lnq[j] - lq[mat0 + k];
                    if (++k == nM) k = 0, ++j;
                }
                mk.logsum_xy_n(pa, pb, pa, static_cast<size_t>(count));
                for (int32_t p = 0, j = j0, k = k0; p < count; ++p) {
                    total = total - w[j + static_cast<ptrdiff_t>(k) * nP] * pa[p];
                    if (++k == nM) k = 0, ++j;
                }
            }
        }
    }
    return total;
}

}  // namespace snp
