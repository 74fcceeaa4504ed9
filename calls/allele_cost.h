// allele_cost(X, genotype, coef, W, Param): the weighted negative
// log-likelihood of the genotypes, as a 1x1 double.
#pragma once

#include "calls/genotype_inputs.h"
#include "model/genotype_cost.h"

namespace snp::calls {

struct allele_cost {
    static constexpr const char* name = "allele_cost";
    static constexpr const auto& failures = kGenotypeFailures;

    template <class View>
    static void run(View& v) {
        const genotype_call c = read_genotype_call(v, genotype_result::cost);
        // The result first (the host frees it should the genotypes be
        // refused), then the views.
        double* total = v.create_doubles(0, 1, 1);
        v.compute([&] {
            const genotype_views in(c);
            *total = detailed(IN_GENOTYPE, kGenotypeValues, [&] { return genotypeCost(&c.dims, in.inputs()); });
        });
        warn_not_whole(v, c);
    }
};

}  // namespace snp::calls
