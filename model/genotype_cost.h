// The weighted negative log-likelihood of the genotypes (allele_cost).
#pragma once

#include "model/genotype_args.h"
#include "model/genotype_terms.h"

namespace snp {

// SNPs in order; homozygous SNPs add marginal-weighted softplus terms,
// heterozygous ones pair-weighted log-probabilities of one copy. Each
// candidate's terms are formed once per SNP; on a long call, batches of
// them on worker threads ahead of the sum, which stays on the calling
// thread in its order. A genotype value outside
// 0, 1, 2 raises failure::wrong_genotype before any work.
double genotypeCost(const model_dims* dims, const genotype_inputs& in);

namespace detail {
// genotypeCost with `threads` worker threads forming the batches (0: all on
// the calling thread; -1: as many as the call's size and the idle cores
// make worth it), for tests of every count.
double genotype_cost_on(const model_dims* dims, const genotype_inputs& in, int32_t threads);
}  // namespace detail

}  // namespace snp
