// HMM kernels without a host: the shape check and size limits, the step
// score table against transitionScore, and the fast passes against the
// plain reference, bit for bit, on random and adversarial models.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define SNP_UNDER_VALGRIND (RUNNING_ON_VALGRIND != 0)
#else
#define SNP_UNDER_VALGRIND false
#endif

#include "core/heap_block.h"
#include "tests/unit/interrupt_watch.h"
#include "core/interrupt.h"
#include "core/thread_count.h"
#include "core/vector_math.h"
#include "hmm/forward_backward.h"
#include "hmm/hmm_args.h"
#include "hmm/hmm_terms.h"
#include "hmm/step_scores.h"
#include "hmm/viterbi.h"
#include "core/failure.h"
#include "tests/emulated/lanes8_emulated.h"
#include "tests/lanes_battery.h"
#include "tests/unit/hmm_test_support.h"

namespace {

using namespace snp;

using namespace hmm_test;

// Event rows repeated from the step before, whole or one kind at a time,
// so that the score table is kept across steps, and changed where a single
// value differs (by one ulp, or -0 against +0).
void repeat_events(Model& m, std::mt19937_64& rng) {
    for (int t = 1; t + 1 < m.T; ++t)
        for (int k = 0; k < m.K; ++k) {
            unsigned r = rng() % 8;
            if (r < 5) m.Ev(t, k) = m.Ev(t - 1, k);
            else if (r == 5) m.Ev(t, k) = std::nextafter(m.Ev(t - 1, k), 2.0);
            else if (r == 6 && m.Ev(t - 1, k) == 0) m.Ev(t, k) = -m.Ev(t - 1, k);
        }
}

hmm_args args_of(const Model& m, bool log_mode) {
    return hmm_args{m.em.data(), m.st.data(), m.ev.data(), m.K, m.n, m.T, log_mode ? 1 : 0};
}

TEST(HmmArgs, CheckDimension) {
    struct Case {
        int64_t r1, c1, r2, c2, r3, c3;
        int32_t n, T;
        bool ok;
    } cases[] = {
        {3, 5, 3, 6, 4, 2, 3, 5, true},
        {3, 5, 3, 12, 4, 4, 3, 5, true},
        {3, 1, 3, 6, 0, 2, 3, 1, true},     // T = 1
        {0, 4, 0, 0, 3, 2, 0, 4, true},     // n = 0
        {0, 4, 0, 0, 3, 4, 0, 4, true},
        {3, 5, 3, 9, 4, 3, 3, 5, false},    // n x 3n, 3 columns
        {3, 5, 3, 6, 5, 2, 3, 5, false},    // T rows in input 3
        {3, 5, 3, 12, 4, 2, 3, 5, false},   // 4n columns but K = 2
        {3, 5, 3, 6, 4, 2, 2, 5, false},    // n differs
        {3, 5, 3, 6, 4, 2, 3, 4, false},    // T differs
        {2, 5, 3, 6, 4, 2, 3, 5, false},
        {3, 5, 2, 4, 4, 2, 3, 5, false},
        {0, 0, 0, 0, 0, 2, 0, 0, false},    // T = 0 would need -1 rows
        {0, 1, 0, 0, 0, 1, 0, 1, false},
        {3, 5, 3, 6, 4, 2, -3, 5, false},
        // 32-bit products would wrap here: 2 * 2^31 == 0, 2^31 * 2 == 0.
        {0, 1, int64_t{1} << 31, 0, 0, 2, 0, 1, false},
        {1, 1, 1, int64_t{1} << 32, 0, int64_t{1} << 31, 1, 1, false},
    };
    for (const auto& c : cases) {
        hmm_shapes s{{c.r1, c.r2, c.r3}, {c.c1, c.c2, c.c3}};
        EXPECT_EQ(checkDimension(s, c.n, c.T), c.ok)
            << c.r1 << "x" << c.c1 << " " << c.r2 << "x" << c.c2 << " " << c.r3 << "x" << c.c3;
    }
}

TEST(HmmArgs, SizesBeyond32BitsAreRefused) {
    EXPECT_TRUE(hmm_sizes_fit(1, 1 << 30, 2));
    EXPECT_FALSE(hmm_sizes_fit(2, 1 << 30, 2));          // n*T = 2^31
    EXPECT_FALSE(hmm_sizes_fit(3, 1 << 30, 2));
    EXPECT_TRUE(hmm_sizes_fit(23170, 1, 4));
    EXPECT_FALSE(hmm_sizes_fit(23171, 1, 4));            // K*n*n
    EXPECT_TRUE(hmm_sizes_fit(32767, 1, 2));
    EXPECT_FALSE(hmm_sizes_fit(32768, 1, 2));
    EXPECT_FALSE(hmm_sizes_fit(0, INT32_MAX, 2));  // (T-1)*K
    EXPECT_TRUE(hmm_sizes_fit(1, 536870912, 4));
    EXPECT_FALSE(hmm_sizes_fit(1, 536870913, 4));
    EXPECT_TRUE(hmm_sizes_fit(0, 1, 2));
}

TEST(HmmArgs, TransitionScoreReadsOnlyPositiveWeights) {
    Model m = sized(2, 2, 4);
    m.Ev(0, 0) = 0.0;   // weight 0: would give 0 * -Inf = NaN if read
    m.Ev(0, 1) = 0.25;  // weight 2
    m.Ev(0, 2) = -1.0;  // weight -1: NaN in probability mode if read
    m.Ev(0, 3) = 0.5;   // weight NaN
    m.St(0, 0, 1) = 0.0;
    m.St(0, 1, 1) = 2.0;
    m.St(0, 2, 1) = -1.0;
    m.St(0, 3, 1) = kNaN;
    hmm_args h = args_of(m, false);
    EXPECT_EQ(transitionScore(h, 0, 0, 1), 2.0 * std::log(0.25) + 0.0);
    EXPECT_EQ(bits(transitionScore(h, 0, 1, 0)), bits(0.0));  // no positive weight: +0
    m.St(0, 0, 1) = 1.0;  // a zero probability under a positive weight
    EXPECT_EQ(transitionScore(h, 0, 0, 1), -kInf);
    // The row of St is the from-state: (1, 0) is not (0, 1).
    m.St(1, 1, 0) = 1.0;
    EXPECT_EQ(transitionScore(h, 0, 1, 0), std::log(0.25) + 0.0);
    EXPECT_EQ(bits(transitionScore(h, 0, 0, 0)), bits(0.0));
}

TEST(HmmArgs, StepScoreTableEqualsTransitionScore) {
    std::mt19937_64 rng(11);
    for (int rep = 0; rep < 400; ++rep) {
        int n = 1 + int(rng() % 7), T = 2 + int(rng() % 4), K = rng() % 2 ? 2 : 4;
        Model m = rep % 2 ? adversarial_model(rng, n, T, K) : random_model(rng, n, T, K);
        if (rep % 3 == 0) repeat_events(m, rng);
        for (bool log_mode : {false, true}) {
            hmm_args h = args_of(m, log_mode);
            hmm_workspace ws = make_workspace(n, K);
            for (int t = 0; t + 1 < T; ++t) {
                fill_step_scores(h, t, ws);
                for (int a = 0; a < n; ++a)
                    for (int b = 0; b < n; ++b) {
                        double want = ref::transitionScore(m, log_mode, t, a, b);
                        ASSERT_TRUE(same(ws.scores[a + b * n], want)) << n << " " << a << " " << b;
                        ASSERT_TRUE(same(transitionScore(h, t, a, b), want));
                    }
            }
        }
    }
}

struct Smoothed {
    std::vector<double> alpha, beta, post;
    double logZ;
};

Smoothed fast_smooth(const Model& m, bool log_mode) {
    hmm_args h = args_of(m, log_mode);
    Smoothed r;
    r.alpha.assign(size_t(m.n) * m.T, 0.0);
    r.beta.assign(size_t(m.n) * m.T, 0.0);
    hmm_workspace ws = make_workspace(m.n, m.K);
    forward_pass(h, r.alpha.data(), r.beta.data(), ws);
    backward_pass(h, r.beta.data(), ws);
    r.logZ = logsum_array(r.alpha.data() + (m.T - 1) * m.n, m.n);
    r.post.resize(r.alpha.size());
    posteriors(r.alpha.data(), r.beta.data(), m.n * m.T, r.logZ, r.post.data());
    return r;
}

// Every block width and remainder (n = 1 ... 13), both modes, ordinary and
// adversarial values, long and short chains.
TEST(HmmPasses, FastPassesEqualPlainReference) {
    std::mt19937_64 rng(12);
    int compared = 0;
    for (int rep = 0; rep < 1200; ++rep) {
        int n = 1 + rep % 13, T = 1 + int(rng() % 12), K = rng() % 2 ? 2 : 4;
        Model m;
        switch (rep % 3) {
            case 0: m = random_model(rng, n, T, K); break;
            case 1: m = adversarial_model(rng, n, T, K); break;
            default: {
                // log mode with far-apart values: the exact shortcut of the
                // fold taken and missed at random
                m = random_model(rng, n, T, K);
                std::uniform_real_distribution<double> wide(-80, 5);
                for (double& x : m.em) x = std::exp(wide(rng));
            }
        }
        if (rep % 4 < 2) repeat_events(m, rng);
        for (bool log_mode : {false, true}) {
            if (log_mode && rep % 4 == 1) m = logged(m);  // logged adversarial inputs too
            ref::Smooth want = ref::smooth(m, log_mode);
            Smoothed got = fast_smooth(m, log_mode);
            ASSERT_TRUE(same(got.alpha, want.alpha)) << "rep " << rep;
            ASSERT_TRUE(same(got.beta, want.beta)) << "rep " << rep;
            ASSERT_TRUE(same(got.logZ, want.logZ)) << "rep " << rep;
            ASSERT_TRUE(same(got.post, want.post)) << "rep " << rep;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 2400);
}

// The vector steps (n >= 4: vectors of 4 or 8 states, up to 4 vectors side
// by side, the rest folded one by one at 4 lanes and as one partial vector
// at 8) against the plain reference and against
// the scalar path in the same process: sizes leaving every remainder of 4
// and of 16, ordinary, adversarial and far-apart values; with the step
// table and, through the whole calls with n > T, with scores formed per
// block of states.
TEST(HmmPasses, VectorStepsEqualScalarSteps) {
    std::mt19937_64 rng(15);
    std::vector<int> sizes;
    for (int n = 4; n <= 37; ++n) sizes.push_back(n);
    for (int n : {47, 48, 63, 64, 67}) sizes.push_back(n);
    for (int n : sizes)
        for (int kind = 0; kind < 3; ++kind) {
            // ordinary models up to 17 states long enough (T >= 2n) for the
            // whole call to hold both passes' step tables, the others too
            // short for one
            const bool long_chain = kind == 0 && n <= 17;
            int T = long_chain ? 2 * n + int(rng() % 3) : 1 + int(rng() % 6), K = rng() % 2 ? 2 : 4;
            Model m = kind == 1 ? adversarial_model(rng, n, T, K) : random_model(rng, n, T, K);
            if (kind == 0 && n % 3 == 0) repeat_events(m, rng);
            if (kind == 2) {
                std::uniform_real_distribution<double> wide(-80, 5);
                for (double& x : m.em) x = std::exp(wide(rng));
            }
            for (bool log_mode : {false, true}) {
                ref::Smooth want = ref::smooth(m, log_mode);
                Smoothed got = fast_smooth(m, log_mode);
                Smoothed scalar;
                {
                    scalar_math_scope off;
                    scalar = fast_smooth(m, log_mode);
                }
                // The whole call: its workspace holds no step table when n > T.
                Smoothed whole;
                whole.alpha.assign(size_t(n) * T, 0.0);
                whole.beta.assign(size_t(n) * T, 0.0);
                whole.post.assign(size_t(n) * T, 0.0);
                hmm_args h = args_of(m, log_mode);
                whole.logZ = forward_backward(h, whole.post.data(), whole.alpha.data(), whole.beta.data());
                for (const Smoothed* r : {&got, &scalar, &whole}) {
                    ASSERT_TRUE(same(r->alpha, want.alpha)) << "n " << n << " kind " << kind;
                    ASSERT_TRUE(same(r->beta, want.beta)) << "n " << n << " kind " << kind;
                    ASSERT_TRUE(same(r->logZ, want.logZ)) << "n " << n;
                    ASSERT_TRUE(same(r->post, want.post)) << "n " << n;
                }
                ref::Decode best = ref::decode(m, log_mode);
                std::vector<double> path(static_cast<size_t>(T));
                double score;
                viterbi_decode(h, path.data(), &score);
                ASSERT_EQ(path, best.path) << "n " << n;
                ASSERT_TRUE(same(score, best.score)) << "n " << n;
            }
        }
}

// The folds of each width against the scalar ones on blocks of every width
// 1..70 (whole and partial vectors, one and two groups of vectors side by
// side), with infinities, -realmax and NaNs of distinct payloads.
void expect_scalar_folds(const pass_kernels& k) {
    const lanes_battery::tally t =
        lanes_battery::compare_pass_blocks(k, pass_kernels_for(math_path::scalar), SNP_UNDER_VALGRIND ? 20 : 70, 18);
    EXPECT_GT(t.compared, SNP_UNDER_VALGRIND ? 1000u : 40000u);
    EXPECT_EQ(t.mismatches, 0u) << t.first;
}

TEST(HmmPasses, FourLaneAndEmulatedEightLaneFoldsGiveTheScalarBits) {
    if (vector_math_status() != vector_math_state::on) GTEST_SKIP() << "vector forms off";
    {
        SCOPED_TRACE("4 lanes");
        expect_scalar_folds(pass_kernels_for(math_path::lanes4));
    }
    SCOPED_TRACE("8 lanes over 4-lane halves");
    expect_scalar_folds(lanes8_emulated::pass_kernels());
}

TEST(HmmPasses, EightLaneFoldsGiveTheScalarBits) {
    if (!lanes8_available()) GTEST_SKIP() << "no AVX-512F/DQ/VL on this CPU or OS (or vector forms off)";
    expect_scalar_folds(pass_kernels_for(math_path::lanes8));
}

// Exact bits, NaN sign and payload included.
::testing::AssertionResult identical(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < a.size(); ++i)
        if (bits(a[i]) != bits(b[i]))
            return ::testing::AssertionFailure() << "entry " << i << ": " << std::hex << bits(a[i])
                                                 << " vs " << bits(b[i]);
    return ::testing::AssertionSuccess();
}

Smoothed whole_call(const Model& m, bool log_mode, int threads) {
    Smoothed r;
    const size_t count = size_t(m.n) * m.T;
    r.alpha.assign(count, 0.0), r.beta.assign(count, 0.0), r.post.assign(count, 0.0);
    hmm_args h = args_of(m, log_mode);
    r.logZ = threads > 0 ? detail::forward_backward_threads(h, r.post.data(), r.alpha.data(),
                                                            r.beta.data(), threads)
                         : forward_backward(h, r.post.data(), r.alpha.data(), r.beta.data());
    return r;
}

::testing::AssertionResult identical(const Smoothed& a, const Smoothed& b) {
    for (auto p : {&Smoothed::alpha, &Smoothed::beta, &Smoothed::post}) {
        auto r = identical(a.*p, b.*p);
        if (!r) return r;
    }
    return identical(std::vector<double>{a.logZ}, std::vector<double>{b.logZ});
}

// One call on every path: vector (8 lanes where they run, and 4), scalar,
// and (under upward rounding) the plain scalar path, each with the passes
// on one thread and on several (from 64 states on, each pass's steps split
// over threads too); models
// with NaNs of distinct payloads in the emissions and events, so that the
// bits show which NaN every step passes on; homogeneous chains (one shared
// step table) and changing ones, with and without a step table.
TEST(HmmPasses, EveryPathAndThreadCountGivesTheSameBits) {
    std::mt19937_64 rng(16);
    const std::vector<double> nans = bit_compare::distinct_nans();
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    std::vector<std::pair<int, int>> shapes;
    for (int n : {1, 3, 4, 7, 16, 21, 40}) shapes.push_back({n, std::max(2, n / 2)}), shapes.push_back({n, 2 * n + 3});
    for (auto nt : {std::pair{64, 131}, std::pair{67, 20}, std::pair{130, 9}}) shapes.push_back(nt);
    // Under valgrind (which checks memory, not arithmetic, and runs threads
    // one at a time) the small shapes and the first split one.
    if (SNP_UNDER_VALGRIND) shapes = {{3, 5}, {7, 17}, {16, 8}, {67, 20}};
    for (auto [n, T] : shapes)
            for (int kind = 0; kind < 4; ++kind) {
                if (n > 40 && kind == 2) continue;
                const int K = kind == 1 ? 4 : 2;
                Model m = kind == 2 ? adversarial_model(rng, n, T, K) : random_model(rng, n, T, K);
                if (kind == 3) repeat_events(m, rng);
                if (kind == 0)  // homogeneous: one step table shared by the threads of a pass
                    for (int t = 1; t + 1 < T; ++t)
                        for (int k = 0; k < K; ++k) m.Ev(t, k) = m.Ev(0, k);
                if (kind > 0) {
                    for (int q = 0; q < 3; ++q) m.em[rng() % m.em.size()] = nans[rng() % nans.size()];
                    if (!m.ev.empty()) m.ev[rng() % m.ev.size()] = nans[rng() % nans.size()];
                }
                for (bool log_mode : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "n " << n << " T " << T << " kind " << kind
                                                      << " log " << log_mode);
                    const Smoothed one = whole_call(m, log_mode, 1);
                    for (int threads : {2, 3, 4, 7, cores})
                        ASSERT_TRUE(identical(whole_call(m, log_mode, threads), one)) << threads << " threads";
                    {
                        scalar_math_scope off;
                        ASSERT_TRUE(identical(whole_call(m, log_mode, 1), one));
                        ASSERT_TRUE(identical(whole_call(m, log_mode, 4), one));
                    }
                    {
                        four_lane_math_scope four;  // the other width, where 8 lanes run
                        ASSERT_TRUE(identical(whole_call(m, log_mode, 1), one));
                    }
                    hmm_args h = args_of(m, log_mode);
                    std::vector<double> path(size_t(m.T)), scalar_path(path);
                    double score, scalar_score;
                    viterbi_decode(h, path.data(), &score);
                    {
                        scalar_math_scope off;
                        viterbi_decode(h, scalar_path.data(), &scalar_score);
                    }
                    ASSERT_EQ(path, scalar_path);
                    ASSERT_EQ(bits(score), bits(scalar_score));
                    const int mode = std::fegetround();
                    std::fesetround(FE_UPWARD);
                    const Smoothed up = whole_call(m, log_mode, 1), up2 = whole_call(m, log_mode, 4);
                    Smoothed up_scalar;
                    {
                        scalar_math_scope off;
                        up_scalar = whole_call(m, log_mode, 2);
                    }
                    std::fesetround(mode);
                    ASSERT_TRUE(identical(up2, up));
                    ASSERT_TRUE(identical(up_scalar, up));
                }
            }
}

// A model of one of the kinds above: 0 homogeneous (one step table shared
// by the members of a pass), 1 four event kinds, 2 adversarial values, 3
// events repeated and changed; kinds 1-3 with NaNs of distinct payloads.
Model model_of_kind(std::mt19937_64& rng, int n, int T, int kind) {
    const std::vector<double> nans = bit_compare::distinct_nans();
    const int K = kind == 1 ? 4 : 2;
    Model m = kind == 2 ? adversarial_model(rng, n, T, K) : random_model(rng, n, T, K);
    if (kind == 3) repeat_events(m, rng);
    if (kind == 0)
        for (int t = 1; t + 1 < T; ++t)
            for (int k = 0; k < K; ++k) m.Ev(t, k) = m.Ev(0, k);
    if (kind > 0) {
        for (int q = 0; q < 3; ++q) m.em[rng() % m.em.size()] = nans[rng() % nans.size()];
        if (!m.ev.empty()) m.ev[rng() % m.ev.size()] = nans[rng() % nans.size()];
    }
    return m;
}

// Every split of the steps' target states over the members of a pass gives
// the bits of the one-thread call (and the Viterbi path and score theirs): member counts that leave uneven ranges,
// empty ones, ranges of 4 and of 8, on both sides of each crossover (16
// states, 8 states a member, 32 a member), T = 1 and 2, and a step table
// that fits in the posteriors' room (n <= T) or does not.
TEST(HmmPasses, EverySplitOfTheStatesGivesTheSameBits) {
    std::mt19937_64 rng(18);
    std::vector<std::pair<int, int>> shapes = {{15, 30}, {16, 16}, {16, 15}, {17, 2}, {17, 1},
                                               {23, 40}, {24, 24}, {25, 3},  {33, 34}, {63, 64},
                                               {64, 63}, {65, 9},  {70, 71}, {129, 5}};
    std::vector<int> splits = {2, 3, 5, 8, 17};
    if (SNP_UNDER_VALGRIND) shapes = {{17, 2}, {25, 3}, {65, 9}}, splits = {3, 8};
    for (auto [n, T] : shapes)
        for (int kind = 0; kind < 4; ++kind) {
            const Model m = model_of_kind(rng, n, T, kind);
            for (bool log_mode : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "n " << n << " T " << T << " kind " << kind
                                                  << " log " << log_mode);
                const Smoothed one = whole_call(m, log_mode, 1);
                const hmm_args h = args_of(m, log_mode);
                std::vector<double> path(static_cast<size_t>(T)), split_path(static_cast<size_t>(T));
                double score, split_score;
                detail::viterbi_decode_threads(h, path.data(), &score, 1);
                for (int members : splits) {
                    detail::viterbi_decode_threads(h, split_path.data(), &split_score, members);
                    ASSERT_EQ(split_path, path) << members << " Viterbi members";
                    ASSERT_EQ(bits(split_score), bits(score)) << members << " Viterbi members";
                }
                for (int per_pass : splits) {
                    Smoothed r;
                    const size_t count = size_t(n) * T;
                    r.alpha.assign(count, 0.0), r.beta.assign(count, 0.0), r.post.assign(count, 0.0);
                    r.logZ = detail::forward_backward_split(h, r.post.data(), r.alpha.data(), r.beta.data(),
                                                            per_pass, per_pass % 4);
                    ASSERT_TRUE(identical(r, one)) << per_pass << " per pass";
                    if (per_pass != 3) continue;
                    // Without the tables asked for: the passes' own scratch.
                    std::vector<double> post(count, 0.0);
                    const double z = detail::forward_backward_split(h, post.data(), nullptr, nullptr, per_pass, 2);
                    ASSERT_TRUE(identical(post, one.post)) << per_pass << " per pass, no tables";
                    ASSERT_EQ(bits(z), bits(one.logZ));
                }
            }
        }
}

// Far more members than cores (every member descheduled now and then, the
// barrier's sleepers many): a team that goes on with one member from some
// step on keeps every bit, whichever step that is.
TEST(HmmPasses, CrowdedTeamsKeepTheBits) {
    std::mt19937_64 rng(20);
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    for (int kind : {0, 3}) {
        const Model m = model_of_kind(rng, 96, SNP_UNDER_VALGRIND ? 40 : 600, kind);
        const Smoothed one = whole_call(m, false, 1);
        const hmm_args h = args_of(m, false);
        std::vector<double> path(size_t(m.T)), crowded_path(size_t(m.T));
        double score, crowded_score;
        detail::viterbi_decode_threads(h, path.data(), &score, 1);
        for (int rep = 0; rep < 3; ++rep) {
            Smoothed r;
            const size_t count = size_t(m.n) * m.T;
            r.alpha.assign(count, 0.0), r.beta.assign(count, 0.0), r.post.assign(count, 0.0);
            r.logZ = detail::forward_backward_split(h, r.post.data(), r.alpha.data(), r.beta.data(),
                                                    4 * cores, 1);
            ASSERT_TRUE(identical(r, one)) << "kind " << kind;
            detail::viterbi_decode_threads(h, crowded_path.data(), &crowded_score, 8 * cores);
            ASSERT_EQ(crowded_path, path) << "kind " << kind;
            ASSERT_EQ(bits(crowded_score), bits(score)) << "kind " << kind;
        }
    }
}

// A pending interrupt seen by the calling thread ends the call with every
// member of both passes stopped and joined, whatever the split, from the
// first look and from a later one; the probe is asked on the calling
// thread only.
TEST(HmmPasses, InterruptStopsEveryMember) {
    using namespace interrupt_watch;
    begin();
    std::mt19937_64 rng(19);
    const Model m = random_model(rng, 64, 2500, 2);  // two looks' worth of steps
    const hmm_args h = args_of(m, false);
    std::vector<double> post(size_t(m.n) * m.T);
    const int before = threads_now();
    const interrupt_probe previous = exchange_interrupt_probe(probe);
    const std::vector<int> splits = SNP_UNDER_VALGRIND ? std::vector<int>{4} : std::vector<int>{1, 2, 4, 7};
    for (int per_pass : splits)
        for (int at : {0, 1}) {
            arm(at);
            bool interrupted = false;
            try {
                detail::forward_backward_split(h, post.data(), nullptr, nullptr, per_pass, 4);
            } catch (const failure_error& e) {
                interrupted = e.code == failure::interrupted;
            }
            EXPECT_TRUE(interrupted) << per_pass << " per pass, look " << at;
            EXPECT_EQ(threads_settled(before), before) << per_pass << " per pass: a thread left behind";
            // The Viterbi team the same way (with as many members).
            arm(at);
            interrupted = false;
            std::vector<double> path(size_t(m.T));
            double score;
            try {
                detail::viterbi_decode_threads(h, path.data(), &score, per_pass);
            } catch (const failure_error& e) {
                interrupted = e.code == failure::interrupted;
            }
            EXPECT_TRUE(interrupted) << per_pass << " Viterbi members, look " << at;
            EXPECT_EQ(threads_settled(before), before) << per_pass << " Viterbi members: a thread left behind";
        }
    exchange_interrupt_probe(previous);
    EXPECT_EQ(foreign_looks(), 0) << "the probe was asked off the calling thread";
}

// The public call reads SNP_THREADS at each call: 1, 2, 3 and every core
// give the same bits, on a model large enough to take the second thread.
TEST(HmmPasses, ThreadCountFromTheEnvironmentChangesNoBit) {
    std::mt19937_64 rng(17);
    Model m = random_model(rng, 40, 60, 2);
    const char* before = std::getenv("SNP_THREADS");
    const std::string saved = before ? before : "";
    const Smoothed want = whole_call(m, false, 1);
    const unsigned cores = std::thread::hardware_concurrency();
    for (const std::string& v : std::vector<std::string>{"1", "2", "3", std::to_string(cores ? cores : 1)}) {
        setenv("SNP_THREADS", v.c_str(), 1);
        EXPECT_TRUE(identical(whole_call(m, false, 0), want)) << "SNP_THREADS=" << v;
    }
    if (before) setenv("SNP_THREADS", saved.c_str(), 1);
    else unsetenv("SNP_THREADS");
}

TEST(ThreadCount, CapRule) {
    struct Case {
        const char* env;
        unsigned cores;
        int32_t want;
    } cases[] = {
        {nullptr, 8, 8}, {"", 8, 8},    {"1", 8, 1},   {"3", 8, 3},    {"16", 8, 8},
        {"0", 8, 8},     {"-2", 8, 8},  {"2x", 8, 8},  {"abc", 8, 8},  {"2", 0, 1},
        {nullptr, 0, 1}, {"1", 1, 1},   {" 2", 8, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::thread_cap_of(c.env, c.cores), c.want) << (c.env ? c.env : "(unset)") << " " << c.cores;
    // The runnable count of /proc/loadavg includes the caller.
    struct Idle {
        const char* text;
        int32_t cap, want;
    } idle[] = {
        {"0.52 0.58 0.59 1/211 12345\n", 8, 8}, {"0.52 0.58 0.59 3/211 12345\n", 8, 6},
        {"9.00 9.00 9.00 9/300 1\n", 8, 1},     {"9.00 9.00 9.00 40/300 1\n", 8, 1},
        {"1 2 3 4/5 6", 1, 1},                  {"0.1 0.2 0.3 0/211 1", 8, 8},
        {"0.1 0.2 0.3 x/211 1", 8, 8},          {"0.1 0.2 0.3", 8, 8},
        {"", 8, 8},                             {nullptr, 8, 8},
        {"0.1 0.2 0.3 99999999999999999999/2 1", 8, 8},  // no count that fits: unknown
    };
    for (const Idle& c : idle)
        EXPECT_EQ(detail::idle_cap_of(c.text, c.cap), c.want) << (c.text ? c.text : "(null)");
    const int32_t cap = thread_cap(), now = idle_thread_cap();
    EXPECT_GE(now, 1);
    EXPECT_LE(now, cap);
}

TEST(HmmPasses, ViterbiEqualsPlainReference) {
    std::mt19937_64 rng(13);
    for (int rep = 0; rep < 1200; ++rep) {
        int n = 1 + rep % 11, T = 1 + int(rng() % 9), K = rng() % 2 ? 2 : 4;
        Model m = rep % 2 ? adversarial_model(rng, n, T, K) : random_model(rng, n, T, K);
        if (rep % 3 != 2) repeat_events(m, rng);
        if (rep % 5 == 0) {
            // ties everywhere: equal candidates must keep the lower state
            for (double& x : m.em) x = 0.5;
            for (double& x : m.ev) x = 0.25;
        }
        for (bool log_mode : {false, true}) {
            ref::Decode want = ref::decode(m, log_mode);
            hmm_args h = args_of(m, log_mode);
            std::vector<double> delta(size_t(n) * T, 0.0);
            std::vector<int32_t> psi(size_t(n) * T, 0);
            hmm_workspace ws = make_workspace(n, K);
            viterbi_pass(h, delta.data(), psi.data(), ws);
            ASSERT_TRUE(same(delta, want.delta)) << "rep " << rep;
            ASSERT_EQ(psi, want.psi) << "rep " << rep;
            double best;
            int32_t last = best_final_state(delta.data() + (T - 1) * n, n, &best);
            std::vector<double> path(T);
            trace_back(psi.data(), n, T, last, path.data());
            ASSERT_EQ(path, want.path) << "rep " << rep;
            ASSERT_TRUE(same(best, want.best)) << "rep " << rep;
            double score;
            viterbi_decode(h, path.data(), &score);
            ASSERT_EQ(path, want.path) << "rep " << rep;
            ASSERT_TRUE(same(score, want.score)) << "rep " << rep;
        }
    }
}

// Posteriors skip exp where it can only give +0: the same bits as the
// call, around the threshold one ulp at a time and far beyond it.
TEST(HmmPasses, PosteriorUnderflowShortcutIsExact) {
    std::vector<double> x;
    for (double base : {-746.0, -745.1332191019412, -745.0}) {
        double v = base;
        for (int k = 0; k < 3000; ++k) x.push_back(v = std::nextafter(v, -kInf));
        v = base;
        for (int k = 0; k < 3000; ++k) x.push_back(v = std::nextafter(v, 0.0));
    }
    std::mt19937_64 rng(14);
    std::uniform_real_distribution<double> u(-800, -700), any(-1e308, 1e3);
    for (int k = 0; k < 100000; ++k) x.push_back(u(rng)), x.push_back(any(rng));
    for (double v : {-kInf, kInf, kNaN, -kRealMax, -746.0, 0.0, -0.0, -1e-300})
        x.push_back(v);
    std::uniform_real_distribution<double> usual(-60, 0);
    for (int k = 0; k < 100000; ++k) x.push_back(usual(rng));
    std::vector<double> zero(x.size(), 0.0), out(x.size());
    for (size_t start : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {  // every lane remainder
        int32_t count = int32_t(x.size() - start);
        posteriors(x.data() + start, zero.data(), count, 0.0, out.data());
        for (int32_t i = 0; i < count; ++i)
            ASSERT_TRUE(same(out[i], std::exp((x[start + i] + 0.0) - 0.0))) << x[start + i];
    }
    // logZ taken off after the sum, in that order
    std::vector<double> a{-700.0, -400.0}, b{-50.0, -400.0}, o(2);
    posteriors(a.data(), b.data(), 2, 10.0, o.data());
    EXPECT_EQ(o[0], 0.0);
    EXPECT_EQ(o[1], std::exp(-810.0));
}

TEST(HmmPasses, FinalChoiceIsStrict) {
    double best;
    const double tie[] = {-1.0, 2.0, 2.0};
    EXPECT_EQ(best_final_state(tie, 3, &best), 1);
    EXPECT_EQ(best, 2.0);
    const double none[] = {-kInf, kNaN, -kRealMax};
    EXPECT_EQ(best_final_state(none, 3, &best), 0);
    EXPECT_EQ(best, -kRealMax);
    const double nan_first[] = {kNaN, -5.0, kInf};
    EXPECT_EQ(best_final_state(nan_first, 3, &best), 2);
}

TEST(HmmPasses, WorkspaceIsBoundedByNSquared) {
    hmm_workspace ws = make_workspace(0, 2);  // n = 0 still gives valid blocks
    EXPECT_NE(ws.scores.get(), nullptr);
    EXPECT_THROW(make_workspace(46341, 2), failure_error);
}

// A step table only where it is no larger than one n x T table: a long
// state space over few positions keeps O(n) scratch (n = 46341 would need
// more than 2^31 table entries).
TEST(HmmPasses, StepTableOnlyWhereNoLargerThanAnNxTTable) {
    EXPECT_TRUE(make_workspace(5, 2, 5).has_table);
    EXPECT_TRUE(make_workspace(5, 2, 9).has_table);
    EXPECT_FALSE(make_workspace(6, 2, 5).has_table);
    hmm_workspace wide = make_workspace(46341, 4, 2);
    EXPECT_FALSE(wide.has_table);
    EXPECT_NE(wide.scores.get(), nullptr);
}

}  // namespace
