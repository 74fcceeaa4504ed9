// The weighted negative log-likelihood of the genotypes (allele_cost).
#pragma once

#include "model/genotype_args.h"
#include "model/genotype_terms.h"

namespace snp {

// SNPs in order; homozygous SNPs add marginal-weighted softplus terms,
// heterozygous ones pair-weighted log-probabilities of one copy. Each
// candidate's terms are formed once per SNP. A genotype value outside
// 0, 1, 2 raises failure::wrong_genotype before any work.
double genotypeCost(const model_dims* dims, const genotype_inputs& in);

}  // namespace snp
