#include "hmm/pass_steps.h"

#include <cmath>
#include <cstddef>

#include "core/log_domain.h"
#include "hmm/state_blocks.h"

namespace snp {

namespace {

// The accumulators of a fold: the log-sum with its shortcut, the plain
// log-sum, the strict maximum with its argument.
struct logsum_acc {
    double v = kLogSumStart;
    void add(double c, int32_t) { v = logsum_xy(v, c); }
};
struct plain_acc {
    double v = kLogSumStart;
    void add(double c, int32_t) { v = logsum_xy_plain(v, c); }
};
struct max_acc {
    double v = kLogSumStart;
    int32_t arg = 0;
    bool nan = false;
    void add(double c, int32_t k) {
        const bool take = c > v;
        v = take ? c : v;
        arg = take ? k : arg;
        nan = nan || c != c;
    }
};

// The one scalar fold: B states side by side (see hmm/state_blocks.h),
// term(s, k) the k-th term of the fold of a state whose score is s.
template <int B, class Acc, class Term>
inline void fold(const double* scores, int64_t ld, int32_t n, const Term& term, Acc* acc) {
    for (int32_t k = 0; k < n; ++k) {
        const double* s = scores + k * ld;
        for (int j = 0; j < B; ++j) acc[j].add(term(s[j], k), k);
    }
}

template <class Acc>
void forward_block(const double* scores, int64_t ld, const double* prev, int32_t n, int32_t w,
                   const double* emission_logs, double* next) {
    const auto term = [prev](double s, int32_t k) { return add_in_order(s, prev[k]); };
    for_state_blocks(w, [&](auto width, int32_t i) {
        constexpr int B = decltype(width)::value;
        Acc acc[std::size_t{B}];
        fold<B>(scores + i, ld, n, term, acc);
        for (int j = 0; j < B; ++j) next[i + j] = add_in_order(acc[j].v, emission_logs[i + j]);
    });
}

template <class Acc>
void backward_block(const double* scores, int64_t ld, const double* emission_logs, const double* after,
                    int32_t n, int32_t w, double* here) {
    const auto term = [emission_logs, after](double s, int32_t k) {
        return add_in_order(add_in_order(emission_logs[k], s), after[k]);
    };
    for_state_blocks(w, [&](auto width, int32_t i) {
        constexpr int B = decltype(width)::value;
        Acc acc[std::size_t{B}];
        fold<B>(scores + i, ld, n, term, acc);
        for (int j = 0; j < B; ++j) here[i + j] = acc[j].v;
    });
}

void posteriors_scalar(const double* alpha, const double* beta, int32_t count, double logZ,
                       double* out) {
    for (int32_t p = 0; p < count; ++p) {
        const double x = add_in_order(alpha[p], beta[p]) - logZ;
        out[p] = x < kExpUnderflow ? 0.0 : std::exp(x);
    }
}

// Without the shortcut, whose +0 holds under round-to-nearest only (upward,
// exp of such an x is the least subnormal).
void posteriors_plain(const double* alpha, const double* beta, int32_t count, double logZ,
                      double* out) {
    for (int32_t p = 0; p < count; ++p) out[p] = std::exp(add_in_order(alpha[p], beta[p]) - logZ);
}

constexpr pass_kernels kScalarPassKernels = {forward_block<logsum_acc>, backward_block<logsum_acc>,
                                             detail::viterbi_block_scalar, posteriors_scalar};
constexpr pass_kernels kPlainPassKernels = {forward_block<plain_acc>, backward_block<plain_acc>,
                                            detail::viterbi_block_scalar, posteriors_plain};

}  // namespace

namespace detail {

void forward_block_scalar(const double* scores, int64_t ld, const double* prev, int32_t n, int32_t w,
                          const double* emission_logs, double* next) {
    forward_block<logsum_acc>(scores, ld, prev, n, w, emission_logs, next);
}

void backward_block_scalar(const double* scores, int64_t ld, const double* emission_logs,
                           const double* after, int32_t n, int32_t w, double* here) {
    backward_block<logsum_acc>(scores, ld, emission_logs, after, n, w, here);
}

bool viterbi_block_scalar(const double* scores, int64_t ld, const double* prev, int32_t n, int32_t w,
                          const double* emission_logs, double* next, int32_t* from) {
    const auto term = [prev](double s, int32_t k) { return add_in_order(s, prev[k]); };
    bool nan = false;
    for_state_blocks(w, [&](auto width, int32_t i) {
        constexpr int B = decltype(width)::value;
        max_acc acc[std::size_t{B}];
        fold<B>(scores + i, ld, n, term, acc);
        for (int j = 0; j < B; ++j) {
            next[i + j] = add_in_order(emission_logs[i + j], acc[j].v);
            from[i + j] = acc[j].arg;
            nan = nan || acc[j].nan;
        }
    });
    return nan;
}

}  // namespace detail

const pass_kernels& pass_kernels_for(math_path path) {
    switch (path) {
        // Never a vector table where the guard has not passed, nor the
        // 8-lane one on a CPU without AVX-512.
        case math_path::lanes8:
            if (lanes8_available()) return detail::kLanes8PassKernels;
            [[fallthrough]];
        case math_path::lanes4:
            return vector_math_status() == vector_math_state::on ? detail::kLanes4PassKernels
                                                                 : kScalarPassKernels;
        case math_path::plain: return kPlainPassKernels;
        case math_path::scalar: break;
    }
    return kScalarPassKernels;
}

}  // namespace snp
