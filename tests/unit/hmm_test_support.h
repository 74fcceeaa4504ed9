// Shared by the HMM tests: models, a plain reference of both modules taken
// word for word from their definition (every λ and every step score
// recomputed at every read), and brute force over all state paths.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/log_domain.h"
#include "tests/unit/bit_compare.h"

namespace hmm_test {

using namespace snp;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRealMax = std::numeric_limits<double>::max();

// Column-major inputs 1 to 3 of one call.
struct Model {
    int n = 0, T = 1, K = 2;
    std::vector<double> em;  // n x T
    std::vector<double> st;  // n x K*n
    std::vector<double> ev;  // (T-1) x K
    double& Em(int i, int t) { return em[i + t * n]; }
    double& St(int a, int k, int b) { return st[a + (k * n + b) * n]; }
    double& Ev(int t, int k) { return ev[t + k * (T - 1)]; }
    double Em(int i, int t) const { return em[i + t * n]; }
    double St(int a, int k, int b) const { return st[a + (k * n + b) * n]; }
    double Ev(int t, int k) const { return ev[t + k * (T - 1)]; }
};

inline Model sized(int n, int T, int K) {
    Model m;
    m.n = n, m.T = T, m.K = K;
    m.em.assign(size_t(n) * T, 0.0);
    m.st.assign(size_t(n) * K * n, 0.0);
    m.ev.assign(size_t(T - 1) * K, 0.0);
    return m;
}

// The same model with inputs 1 and 3 replaced by their natural logs.
inline Model logged(Model m) {
    for (double& x : m.em) x = std::log(x);
    for (double& x : m.ev) x = std::log(x);
    return m;
}

using bit_compare::bits;

// ==, except that any NaN matches any NaN.
inline bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b);
}

inline bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

// Random model with probabilities in (0, 1), weights from {0, 1, 2, -1, 0.5}
// and blocks that are not symmetric.
inline Model random_model(std::mt19937_64& rng, int n, int T, int K) {
    Model m = sized(n, T, K);
    std::uniform_real_distribution<double> p(0.02, 1.0);
    const double weights[] = {0, 1, 2, -1, 0.5, 1, 1};
    std::uniform_int_distribution<int> pick(0, 6);
    for (double& x : m.em) x = p(rng);
    for (double& x : m.st) x = weights[pick(rng)];
    for (double& x : m.ev) x = p(rng);
    return m;
}

// Probabilities and weights drawn from the values that break arithmetic:
// 0, 1, NaN, +-Inf, negatives, subnormals, realmax, exact ties.
inline Model adversarial_model(std::mt19937_64& rng, int n, int T, int K) {
    Model m = sized(n, T, K);
    const double values[] = {0.0, 1.0, 0.5, 0.5, 0.25, kNaN, kInf, -kInf, -1.0, -0.0,
                             4.9e-324, 1e-300, kRealMax, 2.0, 1e300, 0.3, 0.7, 0.1};
    const double weights[] = {0.0, -0.0, 1.0, 2.0, -1.0, kNaN, kInf, -kInf, 0.5, 1e-320,
                              1.0, 1.0, 3.0, 1e300};
    std::uniform_int_distribution<int> pv(0, int(std::size(values)) - 1);
    std::uniform_int_distribution<int> pw(0, int(std::size(weights)) - 1);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Mostly ordinary values, so that whole paths stay finite and the
    // adversarial ones meet real sums.
    auto value = [&] { return u(rng) < 0.05 ? values[pv(rng)] : u(rng); };
    for (double& x : m.em) x = value();
    for (double& x : m.ev) x = value();
    for (double& x : m.st) x = u(rng) < 0.1 ? weights[pw(rng)] : double(int(3 * u(rng)));
    return m;
}

// Case rep of the sweeps that compare a module with the plain reference:
// 1 to 9 states, 1 to 7 positions, 2 or 4 event kinds, every third model
// adversarial.
inline Model sweep_model(std::mt19937_64& rng, int rep) {
    int n = 1 + rep % 9, T = 1 + int(rng() % 7), K = rep % 2 ? 2 : 4;
    return rep % 3 ? random_model(rng, n, T, K) : adversarial_model(rng, n, T, K);
}

namespace ref {

inline double lambda(bool log_mode, double x) { return log_mode ? x : std::log(x); }

inline double transitionScore(const Model& m, bool log_mode, int t, int a, int b) {
    double total = 0;
    for (int k = 0; k < m.K; ++k) {
        double w = m.St(a, k, b);
        if (w > 0) total = w * lambda(log_mode, m.Ev(t, k)) + total;
    }
    return total;
}

inline double initialScore(const Model& m, bool log_mode, int i) {
    return std::log(1.0 / m.n) + lambda(log_mode, m.Em(i, 0));
}

struct Smooth {
    std::vector<double> post, alpha, beta;
    double logZ;
};

inline Smooth smooth(const Model& m, bool log_mode) {
    const int n = m.n, T = m.T;
    Smooth r;
    r.alpha.assign(size_t(n) * T, 0.0);
    r.beta.assign(size_t(n) * T, 0.0);
    std::vector<double> scratch(n, 0.0);
    for (int i = 0; i < n; ++i) r.alpha[i] = initialScore(m, log_mode, i);
    for (int t = 0; t + 1 < T; ++t)
        for (int b = 0; b < n; ++b) {
            for (int a = 0; a < n; ++a)
                scratch[a] = transitionScore(m, log_mode, t, a, b) + r.alpha[a + t * n];
            r.alpha[b + (t + 1) * n] =
                logsum_array(scratch.data(), n) + lambda(log_mode, m.Em(b, t + 1));
        }
    for (int t = T - 2; t >= 0; --t)
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b)
                scratch[b] = (lambda(log_mode, m.Em(b, t + 1)) +
                              transitionScore(m, log_mode, t, a, b)) +
                             r.beta[b + (t + 1) * n];
            r.beta[a + t * n] = logsum_array(scratch.data(), n);
        }
    r.logZ = logsum_array(r.alpha.data() + (T - 1) * n, n);
    r.post.resize(size_t(n) * T);
    for (size_t p = 0; p < r.post.size(); ++p)
        r.post[p] = std::exp((r.alpha[p] + r.beta[p]) - r.logZ);
    return r;
}

struct Decode {
    std::vector<double> delta;
    std::vector<int32_t> psi;
    std::vector<double> path;
    double score;
    double best;  // the strict maximum of the final scores, NaN or not
};

inline Decode decode(const Model& m, bool log_mode) {
    const int n = m.n, T = m.T;
    Decode r;
    r.delta.assign(size_t(n) * T, 0.0);
    r.psi.assign(size_t(n) * T, 0);
    // Any NaN candidate, or a NaN final score, makes the score NaN.
    bool nan = false;
    for (int i = 0; i < n; ++i) r.delta[i] = initialScore(m, log_mode, i);
    for (int t = 0; t + 1 < T; ++t)
        for (int b = 0; b < n; ++b) {
            double best = -1.7976931348623157e308;
            int arg = 0;
            for (int a = 0; a < n; ++a) {
                double c = transitionScore(m, log_mode, t, a, b) + r.delta[a + t * n];
                if (c > best) best = c, arg = a;
                if (std::isnan(c)) nan = true;
            }
            r.delta[b + (t + 1) * n] = lambda(log_mode, m.Em(b, t + 1)) + best;
            r.psi[b + (t + 1) * n] = arg;
        }
    double best = -1.7976931348623157e308;
    int arg = 0;
    for (int i = 0; i < n; ++i)
        if (r.delta[i + (T - 1) * n] > best) best = r.delta[i + (T - 1) * n], arg = i;
        else if (std::isnan(r.delta[i + (T - 1) * n])) nan = true;
    r.best = best;
    r.score = nan ? std::numeric_limits<double>::quiet_NaN() : best;
    if (n > 0) {
        r.path.assign(T, 0.0);
        r.path[T - 1] = arg;
        for (int t = T - 2; t >= 0; --t)
            r.path[t] = r.psi[int(r.path[t + 1]) + (t + 1) * n];
    }
    return r;
}

}  // namespace ref

// Brute force in probability mode: the weight of a path is
// (1/n) Em(s0, 0) prod_t P_t(s_t, s_t+1) Em(s_t+1, t+1), where the step
// probability is the product of Ev(t, k)^w over the positive weights.
struct PathSums {
    std::vector<double> alpha, beta, post;  // logs of summed weights; posteriors
    double logZ;
    std::vector<double> best_path;
    double best_log;
    bool best_unique;
};

inline long double step_probability(const Model& m, int t, int a, int b) {
    long double p = 1;
    for (int k = 0; k < m.K; ++k) {
        double w = m.St(a, k, b);
        if (w > 0) p *= std::pow((long double)m.Ev(t, k), (long double)w);
    }
    return p;
}

inline PathSums brute_force(const Model& m) {
    const int n = m.n, T = m.T;
    std::vector<long double> fwd(size_t(n) * T, 0), bwd(size_t(n) * T, 0), joint(size_t(n) * T, 0);
    std::vector<int> s(T, 0);
    long double total = 0, best = -1, second = -1;
    std::vector<int> best_s;
    long long paths = 1;
    for (int t = 0; t < T; ++t) paths *= n;
    for (long long code = 0; code < paths; ++code) {
        long long c = code;
        for (int t = 0; t < T; ++t) s[t] = int(c % n), c /= n;
        // prefix[t]: weight up to t; suffix[t]: weight of the rest after t
        std::vector<long double> prefix(T), suffix(T);
        prefix[0] = (1.0L / n) * m.Em(s[0], 0);
        for (int t = 1; t < T; ++t)
            prefix[t] = prefix[t - 1] * step_probability(m, t - 1, s[t - 1], s[t]) * m.Em(s[t], t);
        suffix[T - 1] = 1;
        for (int t = T - 2; t >= 0; --t)
            suffix[t] = suffix[t + 1] * step_probability(m, t, s[t], s[t + 1]) * m.Em(s[t + 1], t + 1);
        long double w = prefix[T - 1];
        total += w;
        for (int t = 0; t < T; ++t) joint[s[t] + t * n] += w;
        if (w > best) second = best, best = w, best_s = s;
        else if (w > second) second = w;
        // Each prefix and suffix is counted once per distinct path piece:
        // the piece ending (or starting) at t is shared by n^(T-1-t) (or n^t)
        // paths, so divide those counts out.
        long long later = 1, earlier = 1;
        for (int t = 0; t < T; ++t) {
            later = 1;
            for (int u = t + 1; u < T; ++u) later *= n;
            earlier = 1;
            for (int u = 0; u < t; ++u) earlier *= n;
            fwd[s[t] + t * n] += prefix[t] / later;
            bwd[s[t] + t * n] += suffix[t] / earlier;
        }
    }
    PathSums r;
    r.logZ = double(std::log(total));
    for (size_t p = 0; p < fwd.size(); ++p) {
        r.alpha.push_back(double(std::log(fwd[p])));
        r.beta.push_back(double(std::log(bwd[p])));
        r.post.push_back(double(joint[p] / total));
    }
    r.best_path.assign(best_s.begin(), best_s.end());
    r.best_log = double(std::log(best));
    r.best_unique = second < best * (1 - 1e-9L);
    return r;
}

}  // namespace hmm_test
