// hmm_smooth through the stand-in host: brute force over all state paths,
// the plain reference bit for bit, the flag, the edge shapes, nlhs, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/unit/hmm_module_support.h"

namespace {

using namespace hmm_test;
using stand_in::doubles;
using stand_in::dims;

Outcome smooth(const Model& m, int nlhs = 4, bool log_mode = false) {
    return call_model(mex_hmm_smooth, m, nlhs, log_mode);
}

// A model for the brute force: blocks that are not symmetric, weights 0, 2
// and -1 among the 1s, and zero event probabilities under zero weights.
Model brute_force_model(std::mt19937_64& rng, int n, int T, int K) {
    Model m = random_model(rng, n, T, K);
    m.St(0, 0, 1) = 2.0;
    m.St(1, 0, 0) = 1.0;
    m.St(0, K - 1, 1) = -1.0;
    m.St(1, K - 1, 0) = 0.0;
    for (int t = 0; t + 1 < T; ++t) {
        // event kind K-1 is 0 wherever no positive weight uses it
        bool used = false;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) used = used || m.St(a, K - 1, b) > 0;
        if (!used) m.Ev(t, K - 1) = 0.0;
    }
    return m;
}

TEST(HmmSmooth, AgreesWithBruteForceOverAllPaths) {
    std::mt19937_64 rng(21);
    int cases = 0;
    for (int n : {2, 3})
        for (int T : {3, 4})
            for (int K : {2, 4})
                for (int rep = 0; rep < 3; ++rep) {
                    Model m = brute_force_model(rng, n, T, K);
                    if (rep == 2)  // event kind K-1 unused everywhere, its probabilities 0
                        for (int a = 0; a < n; ++a)
                            for (int b = 0; b < n; ++b) m.St(a, K - 1, b) = 0.0;
                    if (rep == 2)
                        for (int t = 0; t + 1 < T; ++t) m.Ev(t, K - 1) = 0.0;
                    PathSums want = brute_force(m);
                    Outcome o = smooth(m);
                    ASSERT_FALSE(o.failed) << o.message;
                    std::vector<double> post = doubles(o[0]), alpha = doubles(o[2]),
                                        beta = doubles(o[3]);
                    const double logZ = doubles(o[1])[0];
                    EXPECT_NEAR(logZ, want.logZ, 1e-12 * (1 + std::fabs(want.logZ)));
                    for (size_t p = 0; p < post.size(); ++p) {
                        EXPECT_NEAR(post[p], want.post[p], 1e-12);
                        EXPECT_NEAR(alpha[p], want.alpha[p], 1e-12 * (1 + std::fabs(want.alpha[p])));
                        EXPECT_NEAR(beta[p], want.beta[p], 1e-12 * (1 + std::fabs(want.beta[p])));
                    }
                    for (int t = 0; t < T; ++t) {
                        double column = 0;
                        for (int i = 0; i < n; ++i) column += post[i + t * n];
                        EXPECT_NEAR(column, 1.0, 1e-13);
                    }
                    ++cases;
                }
    EXPECT_EQ(cases, 24);
}

TEST(HmmSmooth, EqualsPlainReferenceBitForBit) {
    std::mt19937_64 rng(22);
    for (int rep = 0; rep < 200; ++rep) {
        Model m = sweep_model(rng, rep);
        for (bool log_mode : {false, true}) {
            ref::Smooth want = ref::smooth(m, log_mode);
            Outcome o = smooth(m, 4, log_mode);
            ASSERT_FALSE(o.failed);
            EXPECT_TRUE(same(doubles(o[0]), want.post)) << rep;
            EXPECT_TRUE(same(doubles(o[1])[0], want.logZ)) << rep;
            EXPECT_TRUE(same(doubles(o[2]), want.alpha)) << rep;
            EXPECT_TRUE(same(doubles(o[3]), want.beta)) << rep;
            EXPECT_TRUE(o.clean());
        }
    }
}

TEST(HmmSmooth, LogModeOnLoggedInputsEqualsProbabilityMode) {
    std::mt19937_64 rng(23);
    for (int rep = 0; rep < 50; ++rep) {
        Model m = rep % 2 ? random_model(rng, 4, 6, 4) : adversarial_model(rng, 3, 5, 2);
        Outcome p = smooth(m, 4, false), l = smooth(logged(m), 4, true);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(same(doubles(p[k]), doubles(l[k]))) << rep;
    }
}

TEST(HmmSmooth, FlagIsTruncatedTowardZero) {
    std::mt19937_64 rng(24);
    Model m = random_model(rng, 3, 4, 2);
    Model lm = logged(m);
    Outcome prob = smooth(m), logm = smooth(lm, 4, true);
    struct Case {
        Array flag;
        bool log_mode;
    };
    std::vector<Case> cases;
    cases.push_back({stand_in::scalar(0.5), false});
    cases.push_back({stand_in::scalar(-0.5), false});
    cases.push_back({stand_in::scalar(0.0), false});
    cases.push_back({stand_in::scalar(1.0), true});
    cases.push_back({stand_in::scalar(2.0), true});
    cases.push_back({stand_in::scalar(-1.0), true});
    cases.push_back({stand_in::scalar(2147483647.9), true});
    cases.push_back({stand_in::of_class(mxLOGICAL_CLASS, 1, 1), false});  // false
    cases.push_back({stand_in::of_class(mxINT32_CLASS, 1, 1), false});
    cases.push_back({stand_in::real(1, 2, {0.0, 1.0}), false});          // first element
    for (auto& c : cases) {
        std::vector<Array> extra;
        extra.push_back(std::move(c.flag));
        extra.push_back(stand_in::cell(1, 1));  // a seventh input is never read
        Inputs in = inputs_of(c.log_mode ? lm : m, std::move(extra));
        Outcome o = stand_in::call(mex_hmm_smooth, 4, in.list());
        ASSERT_FALSE(o.failed) << o.message;
        const Outcome& want = c.log_mode ? logm : prob;
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(same(doubles(o[k]), doubles(want[k])));
    }
    // n and T of other numeric classes, and n = 3.9 meaning 3.
    Inputs in = inputs_of(m);
    in.owned[3] = stand_in::scalar(3.9);
    in.owned[4] = stand_in::scalar(4.99);
    Outcome o = stand_in::call(mex_hmm_smooth, 4, in.list());
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_TRUE(same(doubles(o[0]), doubles(prob[0])));
}

TEST(HmmSmooth, SinglePosition) {
    Model m = sized(3, 1, 4);
    m.em = {0.2, 0.3, 0.1};
    Outcome o = smooth(m);
    ASSERT_FALSE(o.failed) << o.message;
    std::vector<double> post = doubles(o[0]);
    EXPECT_NEAR(doubles(o[1])[0], std::log((1.0 / 3) * 0.6), 1e-15);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(post[i], m.em[i] / 0.6, 1e-15);
    EXPECT_EQ(doubles(o[2])[1], std::log(1.0 / 3) + std::log(0.3));
    EXPECT_EQ(doubles(o[3]), std::vector<double>(3, 0.0));
}

TEST(HmmSmooth, NoStates) {
    for (int K : {2, 4}) {
        Model m = sized(0, 5, K);
        for (double& x : m.ev) x = 0.5;
        Outcome o = smooth(m);
        ASSERT_FALSE(o.failed) << o.message;
        for (int k : {0, 2, 3}) EXPECT_EQ(dims(o[k]), (std::vector<mwSize>{0, 5}));
        EXPECT_EQ(doubles(o[1])[0], -kRealMax);
        EXPECT_TRUE(o.clean());
    }
}

TEST(HmmSmooth, SpecialValues) {
    Model m = sized(2, 3, 2);
    m.em = {0.5, 0.5, 0.0, 0.4, 0.3, 0.3};  // state 0 impossible at position 1
    for (double& x : m.ev) x = 0.5;
    m.St(0, 0, 1) = m.St(1, 0, 0) = 1.0;
    Outcome o = smooth(m);
    EXPECT_EQ(doubles(o[2])[2], -kInf);
    EXPECT_EQ(doubles(o[0])[2], 0.0);
    EXPECT_EQ(doubles(o[3])[4], 0.0);
    EXPECT_EQ(doubles(o[3])[5], 0.0);
    // A zero event probability under a positive weight makes that step -Inf.
    m.Ev(0, 0) = 0.0;
    Outcome z = smooth(m);
    EXPECT_FALSE(std::isnan(doubles(z[1])[0]));
    // All of the last column impossible: logZ is the fold of -Inf, -realmax.
    m.Em(0, 2) = m.Em(1, 2) = 0.0;
    Outcome none = smooth(m);
    EXPECT_EQ(doubles(none[1])[0], -kRealMax);
    // A NaN emission spreads to every table entry that depends on it.
    m = sized(2, 3, 2);
    m.em = {0.5, 0.5, kNaN, 0.4, 0.3, 0.3};
    for (double& x : m.ev) x = 0.5;
    Outcome nan = smooth(m);
    for (double x : doubles(nan[0])) EXPECT_TRUE(std::isnan(x));
}

TEST(HmmSmooth, OutputsFollowNlhs) {
    std::mt19937_64 rng(25);
    Model m = random_model(rng, 2, 4, 2);
    Outcome all = smooth(m, 4);
    for (int nlhs = 0; nlhs <= 4; ++nlhs) {
        Outcome o = smooth(m, nlhs);
        ASSERT_FALSE(o.failed);
        for (int k = 0; k < 4; ++k) {
            bool want = k < nlhs;
            const mxArray* out = k < int(o.out.size()) ? o[k] : nullptr;
            EXPECT_EQ(out != nullptr, want) << nlhs << " " << k;
            if (want) {
                EXPECT_TRUE(same(doubles(out), doubles(all[k])));
            }
        }
        EXPECT_TRUE(o.clean());
    }
}

TEST(HmmSmooth, Refusals) { expect_refusals(mex_hmm_smooth, "hmm_smooth", 4); }

TEST(HmmSmooth, HostAllocationFailureLeavesNothing) {
    std::mt19937_64 rng(26);
    expect_host_allocation_failures(mex_hmm_smooth, random_model(rng, 3, 4, 2), 4);
}

}  // namespace
