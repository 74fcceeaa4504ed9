#include "core/log_domain.h"

#include "core/interrupt.h"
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

double logsum_array(const double* x, int32_t length) {
    // A long fold looks for Ctrl-C between blocks; the order is unchanged.
    constexpr int32_t kBlock = int32_t{1} << 20;
    double acc = kLogSumStart;
    for (int32_t start = 0; start < length; start += kBlock) {
        if (start > 0) check_interrupt();
        const int32_t end = length - start > kBlock ? start + kBlock : length;
        for (int32_t i = start; i < end; ++i) acc = logsum_xy(acc, x[i]);
    }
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
