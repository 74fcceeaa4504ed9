// The scalar path against the vector path (the widest this CPU runs) of
// every kernel that uses the vector exp/log, in the same run (the scalar
// path forced with scalar_math_scope). Ratio = scalar time / vector time.
// Where the 8-lane forms run, the 4-lane ones too (four_lane_math_scope):
// 4/8 = 4-lane time / 8-lane time.
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "bench/best_seconds.h"
#include "core/log_domain.h"
#include "core/vector_math.h"
#include "hmm/forward_backward.h"

namespace {

using namespace snp;

volatile double sink;

void row(const char* name, double count, const std::function<void()>& f) {
    double vec = best_seconds(f);
    double sca;
    {
        scalar_math_scope off;
        sca = best_seconds(f);
    }
    std::printf("%-34s %11.3f %11.3f %8.2f %12.1f", name, 1e3 * sca, 1e3 * vec, sca / vec, count / vec / 1e6);
    if (vector_math_lanes() == 8) {
        four_lane_math_scope four;
        const double four_lanes = best_seconds(f);
        std::printf(" %11.3f %6.2f", 1e3 * four_lanes, four_lanes / vec);
    }
    std::printf("\n");
}

}  // namespace

int main() {
    std::printf("vector exp/log: %s, %d lanes\n", vector_math_state_name(vector_math_status()), vector_math_lanes());
    std::printf("%-34s %11s %11s %8s %12s%s\n", "kernel", "scalar[ms]", "vector[ms]", "ratio", "vector M/s",
                vector_math_lanes() == 8 ? "  4-lane[ms]    4/8" : "");
    std::mt19937_64 rng(3);
    const int n = 1 << 20;
    std::vector<double> x(n), y(n), out(n);
    std::uniform_real_distribution<double> wide(-700, 700), diff(-40, 0), one_two(1, 2);
    for (double& v : x) v = wide(rng);
    row("exp, x in [-700, 700]", n, [&] { exp_n(x.data(), out.data(), n); sink = out[0]; });
    for (double& v : x) v = diff(rng);
    row("exp, x in [-40, 0]", n, [&] { exp_n(x.data(), out.data(), n); sink = out[0]; });
    row("log(exp(d) + 1), d in [-40, 0]", n,
        [&] { log_exp_plus_one_n(x.data(), out.data(), n); sink = out[0]; });
    for (double& v : x) v = one_two(rng);
    row("log, x in [1, 2]", n, [&] { log_n(x.data(), out.data(), n); sink = out[0]; });
    for (double& v : x) v = std::exp(std::uniform_real_distribution<double>(-690, 690)(rng));
    row("log, x in [1e-300, 1e300]", n, [&] { log_n(x.data(), out.data(), n); sink = out[0]; });
    for (int i = 0; i < n; ++i) {
        x[i] = -50 + 12 * std::uniform_real_distribution<double>(0, 1)(rng);
        y[i] = -50 + 12 * std::uniform_real_distribution<double>(0, 1)(rng);
    }
    row("logsum_pairs (lse_combine(x, y))", n,
        [&] { logsum_pairs(x.data(), y.data(), out.data(), n); sink = out[0]; });
    row("logsum_constant (lse_combine(x, c))", n,
        [&] { logsum_constant(x.data(), n, out.data(), -44.0); sink = out[0]; });
    row("logsum_array fold (scalar both)", n, [&] { sink = logsum_array(x.data(), n); });
    // large arguments: from exponent 16 on the scalar step absorbs
    // differences below -27.7 without exp and log
    for (int i = 0; i < n; ++i) {
        x[i] = -1e5 + 30 * std::uniform_real_distribution<double>(0, 1)(rng);
        y[i] = x[i] - 36 * std::uniform_real_distribution<double>(0, 1)(rng);
    }
    row("logsum_pairs, d in [-36, 0], |x| 1e5", n,
        [&] { logsum_pairs(x.data(), y.data(), out.data(), n); sink = out[0]; });
    row("logsum_array fold, -1e5 + [0, 30]", n, [&] { sink = logsum_array(x.data(), n); });

    // The smoothing call on the chain of the Octave benchmarks.
    std::uniform_real_distribution<double> u(0.05, 1.0);
    for (int states : {2, 3, 4, 8, 16, 32, 64}) {
        const int T = states >= 32 ? 10000 : 100000;
        std::vector<double> em(size_t(states) * T), st(size_t(2) * states * states, 0.0),
            ev(size_t(T - 1) * 2), post(em.size());
        for (int a = 0; a < states; ++a) {
            std::vector<double> r(states);
            double s = 0;
            for (double& v : r) s += (v = u(rng));
            for (int b = 0; b < states; ++b) st[a + b * states] = -std::log(r[b] / s);
        }
        for (double& v : em) v = u(rng);
        for (int t = 0; t + 1 < T; ++t) ev[t] = std::exp(-1.0), ev[t + T - 1] = 0.5;
        hmm_args h{em.data(), st.data(), ev.data(), 2, states, T, 0};
        char name[64];
        std::snprintf(name, sizeof name, "forward_backward n=%d T=%d", states, T);
        row(name, double(T - 1) * states * states,
            [&] { sink = forward_backward(h, post.data(), nullptr, nullptr); });
    }
    return 0;
}
