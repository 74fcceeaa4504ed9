// The HMM passes against their floor: (T-1)*n*n independent log-sum steps
// on arguments as far apart as a pass meets them, through the fastest form
// this machine runs (the 4-lane logsum_xy_n where the guard passed), in
// cache, timed in the same run: the exp and log work a log-domain pass
// cannot avoid. The scalar floor (plain logsum_xy calls) is shown beside
// it. Ratios are pass time / floor time (lower is better, 1 is the floor);
// the whole call is timed on one thread and on two.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/best_seconds.h"
#include "core/log_domain.h"
#include "core/vector_math.h"
#include "hmm/forward_backward.h"
#include "hmm/viterbi.h"
#include "bench/hmm_bench_chain.h"

namespace {

using namespace snp;


// The chain of the Octave benchmarks: a random transition matrix P as one
// event kind of probability e^-1 with weights -log P, random emissions.

volatile double sink;

// The probability-domain forward-backward with a scale per position, the
// textbook loop with no logarithm: for a homogeneous chain with
// transition matrix P (row = from-state) and emission probabilities em.
void scaled_forward_backward(const std::vector<double>& P, const std::vector<double>& em, int n,
                             int T, std::vector<double>& al, std::vector<double>& be,
                             std::vector<double>& c) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += (al[i] = em[i] / n);
    c[0] = s;
    for (int i = 0; i < n; ++i) al[i] /= s;
    for (int t = 1; t < T; ++t) {
        double* a = &al[size_t(t) * n];
        const double* prev = &al[size_t(t - 1) * n];
        s = 0;
        for (int b = 0; b < n; ++b) {
            double v = 0;
            for (int i = 0; i < n; ++i) v += P[i + b * n] * prev[i];
            s += (a[b] = v * em[b + size_t(t) * n]);
        }
        c[t] = s;
        for (int b = 0; b < n; ++b) a[b] /= s;
    }
    for (int i = 0; i < n; ++i) be[i + size_t(T - 1) * n] = 1;
    std::vector<double> w(n);
    for (int t = T - 2; t >= 0; --t) {
        for (int b = 0; b < n; ++b) w[b] = em[b + size_t(t + 1) * n] * be[b + size_t(t + 1) * n];
        for (int a = 0; a < n; ++a) {
            double v = 0;
            for (int b = 0; b < n; ++b) v += P[a + b * n] * w[b];
            be[a + size_t(t) * n] = v / c[t + 1];
        }
    }
}

}  // namespace

int main() {
    std::mt19937_64 rng(7);
    const int lanes = vector_math_lanes();
    std::printf("HMM passes against the floor of (T-1)*n^2 independent log-sum steps (%s)\n",
                lanes == 8 ? "8-lane" : lanes == 4 ? "4-lane" : "scalar");
    std::printf("(fl: the floor; sfl: the scalar floor; call1/call2: the whole smoothing call on one\n"
                " and two threads; scaled: a compiled probability-domain forward-backward, no log;\n"
                " ratios are time / floor time, and scaled time / the call's time)\n");
    std::printf("%4s %7s %5s %9s %9s %9s %9s %9s %7s %7s %7s %9s %9s %10s %10s\n", "n", "T", "mode",
                "fl[ms]", "sfl[ms]", "fwd[ms]", "bwd[ms]", "vit[ms]", "fwd/fl", "bwd/fl", "vit/fl",
                "call1[ms]", "call2[ms]", "scaled[ms]", "scaled/c2");
    const int sizes[][2] = {{2, 100000}, {4, 100000}, {8, 50000}, {16, 20000}, {32, 10000},
                            {64, 4000}, {256, 500}, {1000, 40}};
    for (const auto& sz : sizes) {
        const int n = sz[0], T = sz[1];
        const long long pairs = (long long)(T - 1) * n * n;

        // Floor: the same count of calls over a buffer that stays in cache,
        // arguments within a few units of each other (no shortcut).
        const int chunk = 1 << 14;
        std::vector<double> x(chunk), y(chunk), out(chunk);
        std::uniform_real_distribution<double> near(-6.0, 6.0);
        for (int i = 0; i < chunk; ++i) x[i] = -50 + near(rng), y[i] = -50 + near(rng);
        double scalar_floor = best_seconds([&] {
            long long left = pairs;
            while (left > 0) {
                int m = int(std::min<long long>(left, chunk));
                for (int i = 0; i < m; ++i) out[i] = logsum_xy_plain(x[i], y[i]);
                left -= m;
                sink = out[0];
            }
        });
        double floor_s = best_seconds([&] {
            long long left = pairs;
            while (left > 0) {
                int m = int(std::min<long long>(left, chunk));
                logsum_xy_n(x.data(), y.data(), out.data(), static_cast<std::size_t>(m));
                left -= m;
                sink = out[0];
            }
        });

        for (bool log_mode : {false, true}) {
            Chain c = make_chain(n, T, log_mode, rng);
            hmm_args h{c.em.data(), c.st.data(), c.ev.data(), 2, n, T, log_mode ? 1 : 0};
            std::vector<double> alpha(size_t(n) * T), beta(size_t(n) * T), prepared;
            std::vector<int32_t> psi(size_t(n) * T);
            hmm_workspace ws = make_workspace(n, 2);
            double fwd = best_seconds([&] { forward_pass(h, alpha.data(), beta.data(), ws); });
            prepared = beta;
            double copy = best_seconds([&] { std::copy(prepared.begin(), prepared.end(), beta.begin()); });
            double bwd = best_seconds([&] {
                std::copy(prepared.begin(), prepared.end(), beta.begin());
                backward_pass(h, beta.data(), ws);
            }) - copy;
            sink = beta[0];
            double vit = best_seconds([&] { viterbi_pass(h, alpha.data(), psi.data(), ws); });
            std::vector<double> P(size_t(n) * n), em = c.em, c_t(T);
            for (size_t i = 0; i < P.size(); ++i) P[i] = std::exp(-c.st[i]);
            if (log_mode)
                for (double& x : em) x = std::exp(x);
            std::vector<double> post(size_t(n) * T);
            double call1 = best_seconds([&] {
                sink = detail::forward_backward_threads(h, post.data(), alpha.data(), beta.data(), 1);
            });
            double call2 = best_seconds([&] {
                sink = detail::forward_backward_threads(h, post.data(), alpha.data(), beta.data(), 2);
            });
            double scaled = best_seconds(
                [&] { scaled_forward_backward(P, em, n, T, alpha, beta, c_t); });
            std::printf("%4d %7d %5s %9.2f %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f %7.2f %9.2f %9.2f %10.2f %10.2f\n",
                        n, T, log_mode ? "log" : "prob", 1e3 * floor_s, 1e3 * scalar_floor, 1e3 * fwd,
                        1e3 * bwd, 1e3 * vit, fwd / floor_s, bwd / floor_s, vit / floor_s, 1e3 * call1,
                        1e3 * call2, 1e3 * scaled, scaled / call2);
        }
    }
    return 0;
}
