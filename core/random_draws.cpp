#include "core/random_draws.h"

#include <cstdlib>

#include "core/failure.h"

namespace snp {

namespace {
double variate() { return std::rand() / 2147483647.0; }
}  // namespace

void initialize_int_random(int32_t* array, int32_t length) {
    for (int32_t i = 0; i < length; ++i) array[i] = variate() > 0.5 ? 1 : -1;
}

int32_t mnrnd(const double* weights, int32_t n) {
    // A variate in [0, 1] succeeds at the first i whose running sum is not
    // below it. If no running sum is ever >= 0 (NaN or negative only), no
    // variate succeeds; the largest running sum above 0 bounds what the
    // repeat can reach, so a positive one guarantees termination with
    // probability one.
    if (n <= 0) raise(failure::no_category);
    bool reachable = false;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        sum += weights[i];
        if (sum > 0.0) reachable = true;
    }
    if (!reachable) raise(failure::no_positive_weight);
    for (;;) {
        double r = variate();
        double running = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            running += weights[i];
            if (!(running < r)) return i + 1;
        }
    }
}

}  // namespace snp
