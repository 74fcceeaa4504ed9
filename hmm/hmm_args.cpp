#include "hmm/hmm_args.h"

#include <limits>

#include "core/failure.h"
#include "core/truncation.h"

namespace snp {

bool checkDimension(const hmm_shapes& s, int32_t n, int32_t T) {
    const int64_t rows1 = s.rows[0], cols1 = s.cols[0];
    const int64_t rows2 = s.rows[1], cols2 = s.cols[1];
    const int64_t rows3 = s.rows[2], cols3 = s.cols[2];
    return rows1 == n && cols1 == T && rows2 == n &&
           (cols2 == 2 * rows2 || cols2 == 4 * rows2) && cols2 == rows2 * cols3 &&
           rows3 == int64_t{T} - 1 && (cols3 == 2 || cols3 == 4);
}

bool hmm_sizes_fit(int32_t n, int32_t T, int32_t K) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    const int64_t nn = n, tt = T, kk = K;
    return nn * tt <= kMax && kk * nn * nn <= kMax && (tt - 1) * kk <= kMax;
}

int32_t hmm_scalar(double value) {
    int32_t v = 0;
    if (!truncate_int32(value, &v)) raise(failure::out_of_range);
    return v;
}

void check_hmm_shapes(const hmm_shapes& shapes, hmm_args* h) {
    if (!checkDimension(shapes, h->n, h->T)) raise(failure::dimension_mismatch);
    h->K = static_cast<int32_t>(shapes.cols[2]);  // 2 or 4 by now
    if (!hmm_sizes_fit(h->n, h->T, h->K)) raise(failure::too_large);
}

}  // namespace snp
