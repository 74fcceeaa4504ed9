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
        double total = 0.0;
        v.compute([&] { total = genotypeCost(&c.dims, c.inputs()); });
        *v.create_doubles(0, 1, 1) = total;
    }
};

}  // namespace snp::calls
