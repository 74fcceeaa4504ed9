// The chain the HMM benchmarks time: one event kind of probability e^-1
// with weights -log P (P a random row-stochastic matrix), random emissions;
// in log mode the emissions and event terms are given as logarithms.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

struct Chain {
    int n, T;
    std::vector<double> em, st, ev;
};

inline Chain make_chain(int n, int T, bool log_mode, std::mt19937_64& rng) {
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
