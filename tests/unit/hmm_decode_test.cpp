// hmm_decode through the stand-in host: the best of all state paths, the
// plain reference bit for bit, ties, impossible endings, the edge shapes,
// nlhs, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/unit/hmm_module_support.h"

namespace {

using namespace hmm_test;
using stand_in::dims;
using stand_in::doubles;

Outcome decode(const Model& m, int nlhs = 2, bool log_mode = false) {
    return call_model(mex_hmm_decode, m, nlhs, log_mode);
}

TEST(HmmDecode, FindsTheBestOfAllPaths) {
    std::mt19937_64 rng(31);
    int unique = 0;
    for (int n : {2, 3})
        for (int T : {3, 4})
            for (int K : {2, 4})
                for (int rep = 0; rep < 6; ++rep) {
                    Model m = random_model(rng, n, T, K);
                    m.St(0, 0, 1) = 2.0;
                    m.St(1, K - 1, 0) = -1.0;
                    PathSums want = brute_force(m);
                    if (!want.best_unique) continue;
                    Outcome o = decode(m);
                    ASSERT_FALSE(o.failed) << o.message;
                    EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{1, mwSize(T)}));
                    EXPECT_EQ(doubles(o[0]), want.best_path);
                    EXPECT_NEAR(doubles(o[1])[0], want.best_log, 1e-12 * (1 + std::fabs(want.best_log)));
                    for (double s : doubles(o[0])) EXPECT_TRUE(s == 0 || s == 1 || s == 2);
                    ++unique;
                }
    EXPECT_GT(unique, 40);
}

TEST(HmmDecode, EqualsPlainReferenceBitForBit) {
    std::mt19937_64 rng(32);
    for (int rep = 0; rep < 200; ++rep) {
        Model m = sweep_model(rng, rep);
        for (bool log_mode : {false, true}) {
            ref::Decode want = ref::decode(m, log_mode);
            Outcome o = decode(m, 2, log_mode);
            ASSERT_FALSE(o.failed);
            EXPECT_EQ(doubles(o[0]), want.path) << rep;
            EXPECT_TRUE(same(doubles(o[1])[0], want.score)) << rep;
            Outcome l = decode(logged(m), 2, true);
            if (!log_mode) {
                EXPECT_EQ(doubles(l[0]), want.path) << rep;
                EXPECT_TRUE(same(doubles(l[1])[0], want.score)) << rep;
            }
        }
    }
}

TEST(HmmDecode, TiesGoToTheLowerState) {
    // Everything equal: every predecessor ties, so every step stores 0,
    // and the final choice ties too.
    Model m = sized(3, 4, 2);
    for (double& x : m.em) x = 0.5;
    for (double& x : m.ev) x = 0.5;
    for (double& x : m.st) x = 1.0;
    Outcome o = decode(m);
    EXPECT_EQ(doubles(o[0]), std::vector<double>(4, 0.0));
    // States 1 and 2 tie at the end and lead back through a tie at t = 1.
    m.em = {0.1, 0.5, 0.5, 0.1, 0.5, 0.5, 0.1, 0.3, 0.3, 0.1, 0.4, 0.4};
    o = decode(m);
    EXPECT_EQ(doubles(o[0]), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(doubles(o[1])[0],
              ref::decode(m, false).score);
}

TEST(HmmDecode, ImpossibleLastPosition) {
    // All of the last column -Inf: the path ends in state 0 and follows psi
    // back from there; the score is -realmax.
    Model m = sized(3, 3, 2);
    m.em = {0.2, 0.7, 0.1, 0.1, 0.1, 0.8, 0.0, 0.0, 0.0};
    for (double& x : m.ev) x = 0.5;
    m.St(2, 0, 0) = 1.0;  // from 2 into 0 costs log 0.5, the rest nothing
    m.St(1, 1, 0) = 2.0;
    Outcome o = decode(m);
    ASSERT_FALSE(o.failed);
    std::vector<double> path = doubles(o[0]);
    EXPECT_EQ(path[2], 0.0);
    EXPECT_EQ(doubles(o[1])[0], -kRealMax);
    EXPECT_EQ(path, ref::decode(m, false).path);
    // The best predecessor of state 0 at position 2 is state 2 (0.8 * 0.5 >
    // 0.7 * 0.1 * 0.25 ...): found by hand.
    EXPECT_EQ(path[1], 2.0);
    // A NaN candidate is never chosen, and a -Inf step never wins.
    m.em = {0.2, 0.7, 0.1, kNaN, 0.1, 0.8, 0.3, 0.3, 0.3};
    o = decode(m);
    for (double s : doubles(o[0])) EXPECT_TRUE(s >= 0 && s <= 2);
    EXPECT_EQ(doubles(o[0]), ref::decode(m, false).path);
}

TEST(HmmDecode, SinglePosition) {
    Model m = sized(3, 1, 4);
    m.em = {0.2, 0.5, 0.5};
    Outcome o = decode(m);
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_EQ(doubles(o[0]), std::vector<double>{1.0});
    EXPECT_EQ(doubles(o[1])[0], std::log(1.0 / 3) + std::log(0.5));
}

TEST(HmmDecode, NoStatesGivesNaNPath) {
    for (int T : {1, 4}) {
        Model m = sized(0, T, 2);
        Outcome o = decode(m);
        ASSERT_FALSE(o.failed) << o.message;
        EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{1, mwSize(T)}));
        for (double s : doubles(o[0])) EXPECT_TRUE(std::isnan(s));
        EXPECT_EQ(doubles(o[1])[0], -kRealMax);
        EXPECT_TRUE(o.clean());
    }
}

TEST(HmmDecode, OutputsFollowNlhs) {
    std::mt19937_64 rng(33);
    Model m = random_model(rng, 3, 5, 4);
    Outcome all = decode(m, 2);
    for (int nlhs = 0; nlhs <= 2; ++nlhs) {
        Outcome o = decode(m, nlhs);
        ASSERT_FALSE(o.failed);
        for (int k = 0; k < 2; ++k) {
            const mxArray* out = k < int(o.out.size()) ? o[k] : nullptr;
            EXPECT_EQ(out != nullptr, k < nlhs) << nlhs << " " << k;
            if (out) {
                EXPECT_EQ(doubles(out), doubles(all[k]));
            }
        }
        EXPECT_TRUE(o.clean());
    }
}

TEST(HmmDecode, Refusals) { expect_refusals(mex_hmm_decode, "hmm_decode", 2); }

TEST(HmmDecode, HostAllocationFailureLeavesNothing) {
    std::mt19937_64 rng(34);
    expect_host_allocation_failures(mex_hmm_decode, random_model(rng, 3, 4, 2), 2);
}

}  // namespace
