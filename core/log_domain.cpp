#include "core/log_domain.h"

#include <algorithm>

#include "core/interrupt.h"
#include "core/thread_count.h"
#include "core/vector_math.h"

namespace snp {

// Element-wise steps are independent: four lanes at a time where the
// 4-lane forms are in force (same bits as logsum_xy either way), and on
// several threads for long arrays, each taking at least kElementsPerThread
// elements (about a millisecond of work; measured to pay from there).
constexpr int64_t kElementsPerThread = int64_t{1} << 17;

int32_t element_threads(int32_t count) {
    return static_cast<int32_t>(std::min<int64_t>({thread_cap(), count / kElementsPerThread, 8}));
}

void logsum_constant(const double* source, int32_t length, double* destination, double c) {
    if (length <= 0) return;
    const math_kernels& k = math_kernels_for(active_math_path());
    split_over_threads(length, element_threads(length), [&k, source, destination, c](int64_t lo, int64_t hi) {
        k.logsum_xc_n(source + lo, c, destination + lo, static_cast<std::size_t>(hi - lo));
    });
}

void logsum_pairs(const double* x, const double* y, double* out, int32_t count) {
    if (count <= 0) return;
    const math_kernels& k = math_kernels_for(active_math_path());
    split_over_threads(count, element_threads(count), [&k, x, y, out](int64_t lo, int64_t hi) {
        k.logsum_xy_n(x + lo, y + lo, out + lo, static_cast<std::size_t>(hi - lo));
    });
}

// The folds take the shortcut only under round-to-nearest, where its
// proof holds.
double logsum_array(const double* x, int32_t length) {
    // A long fold looks for Ctrl-C between blocks; the order is unchanged.
    constexpr int32_t kBlock = int32_t{1} << 20;
    const bool nearest = default_float_environment();
    double acc = kLogSumStart;
    for (int32_t start = 0; start < length; start += kBlock) {
        if (start > 0) check_interrupt();
        const int32_t end = length - start > kBlock ? start + kBlock : length;
        if (nearest) {
            for (int32_t i = start; i < end; ++i) acc = logsum_xy(acc, x[i]);
        } else {
            for (int32_t i = start; i < end; ++i) acc = logsum_xy_plain(acc, x[i]);
        }
    }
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
