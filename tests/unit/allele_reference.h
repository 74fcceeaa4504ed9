// The genotype objective and its derivatives written plainly in their fixed
// order: every term recomputed where it is used (maternal terms once per
// pair), no shared tails, logsum_xy without its shortcut. Independent of
// model/ on purpose; the fast kernels must match it bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/log_domain.h"

namespace reference {

using namespace snp;

struct problem {
    int32_t nSnp = 0, nDim = 0, nP = 0, nM = 0, same = 0;
    std::vector<double> X, g, A, B, W;

    int32_t nCols() const { return same ? nP : nP + nM; }
    int32_t slots() const { return nP + nM; }
    int32_t n() const { return slots() * nDim; }
};

struct bad_genotype : std::runtime_error {
    bad_genotype() : std::runtime_error("Wrong genotype value") {}
};

inline int genotype(const problem& p, int32_t i) {
    double v = p.g[i];
    if (std::isnan(v)) throw bad_genotype();
    double t = std::trunc(v);
    if (t != 0 && t != 1 && t != 2) throw bad_genotype();
    return static_cast<int>(t);
}

inline double A(const problem& p, int32_t i, int32_t d) { return p.A[i + d * p.nSnp]; }

inline double dot(const problem& p, int32_t i, int32_t c) {
    int32_t col = (p.same && c >= p.nP) ? c - p.nP : c;
    double s = 0.0;
    for (int32_t d = 0; d < p.nDim; ++d) s = s + A(p, i, d) * p.X[d + col * p.nDim];
    return s;
}
inline double q(const problem& p, int32_t i, int32_t c) { return dot(p, i, c) + p.B[i]; }
inline double neg_q(const problem& p, int32_t i, int32_t c) { return -dot(p, i, c) - p.B[i]; }

inline double w(const problem& p, int32_t j, int32_t k, int32_t i) {
    return p.W[j + (k + i * p.nM) * p.nP];
}
inline double row_sum(const problem& p, int32_t j, int32_t i) {
    double s = 0.0;
    for (int32_t k = 0; k < p.nM; ++k) s = s + w(p, j, k, i);
    return s;
}
inline double col_sum(const problem& p, int32_t k, int32_t i) {
    double s = 0.0;
    for (int32_t j = 0; j < p.nP; ++j) s = s + w(p, j, k, i);
    return s;
}

inline double L(double x) { return logsum_xy_plain(x, 0.0); }

inline double cost(const problem& p) {
    double total = 0.0;
    for (int32_t i = 0; i < p.nSnp; ++i) {
        int t = genotype(p, i);
        if (t == 0 || t == 2) {
            for (int32_t j = 0; j < p.nP; ++j)
                total = row_sum(p, j, i) * L(t == 0 ? q(p, i, j) : neg_q(p, i, j)) + total;
            for (int32_t k = 0; k < p.nM; ++k)
                total = col_sum(p, k, i) * L(t == 0 ? q(p, i, p.nP + k) : neg_q(p, i, p.nP + k)) +
                        total;
        } else {
            for (int32_t j = 0; j < p.nP; ++j)
                for (int32_t k = 0; k < p.nM; ++k) {
                    double s1 = L(q(p, i, j));
                    double s2 = L(neg_q(p, i, j));
                    double s3 = L(q(p, i, p.nP + k));
                    double s4 = L(neg_q(p, i, p.nP + k));
                    double v = logsum_xy_plain(-s1 - s4, -s2 - s3);
                    total = total - w(p, j, k, i) * v;
                }
        }
    }
    return total;
}

struct derivatives {
    std::vector<double> gradient;  // nDim x S
    std::vector<double> hessian;   // N x N
};

inline derivatives slope(const problem& p) {
    const int32_t N = p.n();
    derivatives r{std::vector<double>(N), std::vector<double>(size_t(N) * N)};
    auto grad = [&](int32_t s, int32_t i, double x) {
        for (int32_t d = 0; d < p.nDim; ++d) {
            double& e = r.gradient[d + s * p.nDim];
            e = A(p, i, d) * x + e;
        }
    };
    auto hess = [&](int32_t a, int32_t b, int32_t i, double x) {
        for (int32_t d1 = 0; d1 < p.nDim; ++d1)
            for (int32_t d2 = 0; d2 < p.nDim; ++d2) {
                double& e = r.hessian[(a * p.nDim + d1) + size_t(b * p.nDim + d2) * N];
                e = (A(p, i, d1) * x) * A(p, i, d2) + e;
            }
    };
    for (int32_t i = 0; i < p.nSnp; ++i) {
        int t = genotype(p, i);
        if (t == 0 || t == 2) {
            auto step = [&](int32_t s, double omega) {
                double f = 1 / (std::exp(neg_q(p, i, s)) + 1);
                if (t == 2) {
                    grad(s, i, -omega * (1 - f));
                    hess(s, s, i, omega * (1 - f) * f);
                } else {
                    grad(s, i, omega * f);
                    hess(s, s, i, (1 - f) * omega * f);
                }
            };
            for (int32_t j = 0; j < p.nP; ++j) step(j, row_sum(p, j, i));
            for (int32_t k = 0; k < p.nM; ++k) step(p.nP + k, col_sum(p, k, i));
        } else {
            for (int32_t j = 0; j < p.nP; ++j) {
                double lj = -logsum_xy_plain(0, neg_q(p, i, j));
                double mj = -logsum_xy_plain(0, q(p, i, j));
                double Fj = std::exp(lj), Qj = std::exp(mj);
                for (int32_t k = 0; k < p.nM; ++k) {
                    int32_t s = p.nP + k;
                    double lk = -logsum_xy_plain(0, neg_q(p, i, s));
                    double mk = -logsum_xy_plain(0, q(p, i, s));
                    double Fk = std::exp(lk), Qk = std::exp(mk);
                    double wt = w(p, j, k, i);
                    double l = logsum_xy_plain(lj + mk, mj + lk);
                    double sj = Fj * (-2) + 1, sk = Fk * (-2) + 1;
                    double M1 = Fj * Qk, M2 = Qj * Fk;
                    double Pj = mj + lj, Pk = mk + lk;
                    double E = lk + lj + mk + mj;
                    grad(j, i, -(wt * sk * std::exp(Pj - l)));
                    grad(s, i, -(wt * sj * std::exp(Pk - l)));
                    hess(j, j, i, (Fj * M1 - Qj * M2) * (sk * wt) * std::exp(Pj - 2 * l));
                    hess(s, s, i, (Fk * M2 - Qk * M1) * (sj * wt) * std::exp(Pk - 2 * l));
                    double C = sk * wt * sj * std::exp(E - 2 * l) + 2 * wt * std::exp(E - l);
                    hess(j, s, i, C);
                    hess(s, j, i, C);
                }
            }
        }
    }
    return r;
}

// Random problems; `wild` mixes in zeros of both signs, huge and tiny
// magnitudes, infinities and NaN.
inline problem random_problem(std::mt19937_64& rng, int32_t nSnp, int32_t nDim, int32_t nP,
                              int32_t nM, int32_t same, bool wild) {
    problem p;
    p.nSnp = nSnp;
    p.nDim = nDim;
    p.nP = nP;
    p.nM = nM;
    p.same = same;
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> unit;
    const double odd[] = {0.0, -0.0, 1e-310, -1e-310, 40.0, -40.0, 800.0, -800.0, 1e300,
                          INFINITY, -INFINITY, NAN, 0.5, -2.0};
    auto value = [&](double scale) {
        if (wild && rng() % 8 == 0) return odd[rng() % (sizeof odd / sizeof odd[0])];
        return scale * normal(rng);
    };
    p.X.resize(size_t(nDim) * p.nCols());
    for (double& v : p.X) v = value(1.5);
    p.A.resize(size_t(nSnp) * nDim);
    for (double& v : p.A) v = value(1.0);
    p.B.resize(nSnp);
    for (double& v : p.B) v = value(1.0);
    p.W.resize(size_t(nP) * nM * nSnp);
    for (double& v : p.W) {
        v = unit(rng);
        if (wild && rng() % 6 == 0) v = odd[rng() % (sizeof odd / sizeof odd[0])];
    }
    p.g.resize(nSnp);
    const double codes[] = {0, 1, 2, 1.9, -0.5, 2.7, 0.999, -0.0};
    for (double& v : p.g) v = codes[rng() % (sizeof codes / sizeof codes[0])];
    return p;
}

}  // namespace reference
