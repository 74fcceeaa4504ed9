// [gradient, hessian] = allele_slope(X, genotype, coef, W, Param): first and
// second derivatives of allele_cost with respect to the coordinates of every
// candidate slot, paternal slots first.
#pragma once

#include "calls/genotype_inputs.h"
#include "model/genotype_slope.h"

namespace snp::calls {

struct allele_slope {
    static constexpr const char* name = "allele_slope";
    static constexpr const auto& failures = kGenotypeFailures;

    template <class View>
    static void run(View& v) {
        const genotype_call c = read_genotype_call(v, genotype_result::slope);
        // The accumulators are made only once every genotype has passed;
        // they are the results, zero-filled by the host, and should anything
        // fail later the host frees them with the call. With fewer than two
        // outputs the Hessian is neither formed nor created.
        checkGenotypes(c.genotype, c.dims.nSnp);
        const int32_t n = slope_size(&c.dims);
        slope_accumulators out{v.create_doubles(0, n, 1), nullptr};
        if (v.outputs() >= 2) out.hessian = v.create_doubles(1, n, n);
        v.compute([&] { add_slope(&c.dims, c.inputs(), out); });
    }
};

}  // namespace snp::calls
