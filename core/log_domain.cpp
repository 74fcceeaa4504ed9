#include "core/log_domain.h"

#include "core/vector_math.h"

namespace snp {

// Element-wise steps are independent: four lanes at a time where the
// 4-lane forms are in force (same bits as logsum_xy either way).
void logsum_constant(const double* source, int32_t length, double* destination, double c) {
    if (length > 0) logsum_xc_n(source, c, destination, static_cast<std::size_t>(length));
}

void logsum_pairs(const double* x, const double* y, double* out, int32_t count) {
    if (count > 0) logsum_xy_n(x, y, out, static_cast<std::size_t>(count));
}

// The folds take the shortcut only under round-to-nearest, where its
// proof holds.
double logsum_array(const double* x, int32_t length) {
    double acc = kLogSumStart;
    if (!default_float_environment()) {
        for (int32_t i = 0; i < length; ++i) acc = logsum_xy_plain(acc, x[i]);
        return acc;
    }
    for (int32_t i = 0; i < length; ++i) acc = logsum_xy(acc, x[i]);
    return acc;
}

double logsum_array_weight(const double* x, int32_t length, double w) {
    double acc = kLogSumStart;
    const bool plain = !default_float_environment();
    for (int32_t i = 0; i < length; ++i) {
        double wx = w * x[i];
        acc = plain ? logsum_xy_plain(acc, wx) : logsum_xy(acc, wx);
    }
    return acc;
}

}  // namespace snp
