#include "hmm/hmm_terms.h"

#include "core/log_domain.h"

namespace snp {

double initialScore(const hmm_args& h, int32_t i) {
    return std::log(1.0 / h.n) + log_form(h, h.emission[i]);
}

double transitionScore(const hmm_args& h, int32_t t, int32_t a, int32_t b) {
    const int32_t n = h.n;
    double total = 0.0;
    for (int32_t k = 0; k < h.K; ++k) {
        double w = h.structure[a + (k * n + b) * n];
        if (w > 0) total = add_in_order(w * log_form(h, h.events[t + k * (h.T - 1)]), total);
    }
    return total;
}

void initial_column(const hmm_args& h, double* column) {
    for (int32_t i = 0; i < h.n; ++i) column[i] = initialScore(h, i);
}

}  // namespace snp
