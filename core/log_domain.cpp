#include "core/log_domain.h"

namespace snp {

void logsum_constant(const double* source, int32_t length, double* destination, double c) {
    for (int32_t i = 0; i < length; ++i) destination[i] = logsum_xy(source[i], c);
}

void logsum_pairs(const double* x, const double* y, double* out, int32_t count) {
    for (int32_t t = 0; t < count; ++t) out[t] = logsum_xy(x[t], y[t]);
}

double logsum_array(const double* x, int32_t length) {
    double acc = kLogSumStart;
    for (int32_t i = 0; i < length; ++i) acc = logsum_xy(acc, x[i]);
    return acc;
}

double logsum_array_weight(const double* x, int32_t length, double w) {
    double acc = kLogSumStart;
    for (int32_t i = 0; i < length; ++i) {
        double wx = w * x[i];
        acc = logsum_xy(acc, wx);
    }
    return acc;
}

}  // namespace snp
