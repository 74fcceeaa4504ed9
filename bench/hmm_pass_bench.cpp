// The HMM passes against the floor: (T-1)*n*n independent plain logsum_xy
// calls (exp and log on every pair, no dependence between calls), the work
// a log-domain pass cannot avoid, timed in the same run on arguments as far
// apart as a pass meets them. Prints one row per size and mode; the
// ratio is pass time / floor time (lower is better, 1 is the floor).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/best_seconds.h"
#include "core/log_domain.h"
#include "hmm/forward_backward.h"
#include "hmm/viterbi.h"

namespace {

using namespace snp;


// The chain of the Octave benchmarks: a random transition matrix P as one
// event kind of probability e^-1 with weights -log P, random emissions.
struct Chain {
    int n, T;
    std::vector<double> em, st, ev;
};

Chain make_chain(int n, int T, bool log_mode, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0.05, 1.0);
    Chain c{n, T, std::vector<double>(size_t(n) * T), std::vector<double>(size_t(2) * n * n, 0.0),
            std::vector<double>(size_t(T - 1) * 2)};
    for (int a = 0; a < n; ++a) {
        std::vector<double> row(n);
        double sum = 0;
        for (double& x : row) sum += (x = u(rng));
        for (int b = 0; b < n; ++b) c.st[a + b * n] = -std::log(row[b] / sum);
    }
    for (double& x : c.em) x = u(rng);
    for (int t = 0; t + 1 < T; ++t) c.ev[t] = std::exp(-1.0), c.ev[t + T - 1] = 0.5;
    if (log_mode) {
        for (double& x : c.em) x = std::log(x);
        for (double& x : c.ev) x = std::log(x);
    }
    return c;
}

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
    std::printf("HMM passes against the floor of (T-1)*n^2 independent plain logsum_xy calls\n");
    std::printf("(fl: the floor; scaled: a compiled probability-domain forward-backward, no log;\n"
                " ratios are time / floor time, and scaled time / our fwd+bwd time)\n");
    std::printf("%4s %7s %5s %10s %10s %10s %10s %8s %8s %8s %14s %11s %10s\n", "n", "T", "mode",
                "floor[ms]", "fwd[ms]", "bwd[ms]", "vit[ms]", "fwd/fl", "bwd/fl", "vit/fl",
                "fwd Mpos*n2/s", "scaled[ms]", "scaled/fb");
    const int sizes[][2] = {{2, 100000}, {4, 100000}, {16, 100000}, {64, 10000}};
    for (const auto& sz : sizes) {
        const int n = sz[0], T = sz[1];
        const long long pairs = (long long)(T - 1) * n * n;

        // Floor: the same count of calls over a buffer that stays in cache,
        // arguments within a few units of each other (no shortcut).
        const int chunk = 1 << 14;
        std::vector<double> x(chunk), y(chunk), out(chunk);
        std::uniform_real_distribution<double> near(-6.0, 6.0);
        for (int i = 0; i < chunk; ++i) x[i] = -50 + near(rng), y[i] = -50 + near(rng);
        double floor_s = best_seconds([&] {
            long long left = pairs;
            while (left > 0) {
                int m = int(std::min<long long>(left, chunk));
                for (int i = 0; i < m; ++i) out[i] = logsum_xy_plain(x[i], y[i]);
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
            double scaled = best_seconds(
                [&] { scaled_forward_backward(P, em, n, T, alpha, beta, c_t); });
            std::printf("%4d %7d %5s %10.2f %10.2f %10.2f %10.2f %8.2f %8.2f %8.2f %14.1f %11.2f %10.2f\n",
                        n, T, log_mode ? "log" : "prob", 1e3 * floor_s, 1e3 * fwd, 1e3 * bwd,
                        1e3 * vit, fwd / floor_s, bwd / floor_s, vit / floor_s, pairs / fwd / 1e6,
                        1e3 * scaled, scaled / (fwd + bwd));
        }
    }
    return 0;
}
