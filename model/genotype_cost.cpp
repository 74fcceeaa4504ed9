#include "model/genotype_cost.h"

#include <algorithm>
#include <vector>

#include "core/interrupt.h"

namespace snp {

namespace {

// Softplus values of every column a candidate reads, for one SNP.
struct column_terms {
    std::vector<double> lq;   // L(q)
    std::vector<double> lnq;  // L(-q)
};

}  // namespace

double genotypeCost(const model_dims* dims, const genotype_inputs& in) {
    checkGenotypes(in.genotype, dims->nSnp);
    const int32_t nP = std::max(dims->nPaternal, 0);
    const int32_t nM = std::max(dims->nMaternal, 0);
    // Candidate column of maternal candidate k.
    const int32_t mat0 = dims->isSame != 0 ? 0 : nP;
    const int32_t nCols = dims->isSame != 0 ? nP : nP + nM;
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
    column_terms t{std::vector<double>(scratch), std::vector<double>(scratch)};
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
            for (int32_t c = 0; c < nCols; ++c) {
                const q_pair v = candidate_q(in, i, c, dims);
                lq[c] = g == 0 ? logsum_xy(v.q, 0.0) : logsum_xy(v.nq, 0.0);
            }
            for (int32_t j = 0; j < nP; ++j)
                total = probRow(in.W, j, i, dims) * lq[j] + total;
            for (int32_t k = 0; k < nM; ++k)
                total = probCol(in.W, k, i, dims) * lq[mat0 + k] + total;
        } else {
            if (nP == 0 || nM == 0) continue;
            for (int32_t c = 0; c < nCols; ++c)
                softplus_pair(candidate_q(in, i, c, dims), &lq[c], &lnq[c]);
            const double* w = weight_column(in.W, i);
            for (int32_t j = 0; j < nP; ++j) {
                const double ns1 = -lq[j];
                const double ns2 = -lnq[j];
                const double* wj = w + j;
                for (int32_t k = 0; k < nM; ++k) {
                    const double v = logsum_xy(ns1 - lnq[mat0 + k], ns2 - lq[mat0 + k]);
                    total = total - wj[static_cast<ptrdiff_t>(k) * nP] * v;
                }
            }
        }
    }
    return total;
}

}  // namespace snp
