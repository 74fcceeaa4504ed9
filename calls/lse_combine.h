// lse_combine(X): ln(sum(exp(X(:)))) of a vector;
// lse_combine(X, Y): ln(exp(X) + exp(Y)) element by element, Y scalar or of
// X's rows and columns. Any other number of inputs: no result and no
// message.
#pragma once

#include "calls/inputs.h"
#include "core/log_domain.h"

namespace snp::calls {

struct lse_combine {
    static constexpr const char* name = "lse_combine";
    enum { IN_X, IN_Y };

    static constexpr failure_text failures[] = {
        {failure::not_real_double, "notRealDouble", "Inputs must be real double arrays\n"},
        {failure::too_large, "tooLarge", "Input has 2^31 or more elements\n"},
        {failure::not_array, "notArray", "X is not an array\n"},
        {failure::not_feasible, "notFeasible", "The inputs are not feasible\n"},
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() == 1) {
            const real_array x = real_array_of(v, IN_X, failure::too_large);
            if (x.rows > 1 && x.cols > 1) raise(failure::not_array);
            double total = 0.0;
            v.compute([&] { total = logsum_array(x.values, x.count); });
            *v.create_doubles(0, 1, 1) = total;
        } else if (v.inputs() == 2) {
            const real_array x = real_array_of(v, IN_X, failure::too_large);
            const real_array y = real_array_of(v, IN_Y, failure::too_large);
            const bool is_scalar = y.rows == 1 && y.cols == 1;
            if (!is_scalar && (y.rows != x.rows || y.cols != x.cols)) raise(failure::not_feasible);
            double* out = v.create_doubles(0, x.rows, x.cols);
            v.compute([&] {
                if (is_scalar) logsum_constant(x.values, x.count, out, *y.values);
                else logsum_pairs(x.values, y.values, out, x.count);
            });
        }
    }
};

}  // namespace snp::calls
