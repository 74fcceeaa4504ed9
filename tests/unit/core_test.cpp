// Numeric core: views, flat arrays, log-domain folds and random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/log_domain.h"
#include "core/matrix_view.h"
#include "core/random_draws.h"
#include "core/vector_math.h"
#include "core/failure.h"
#include "tests/unit/bit_compare.h"

namespace {

using namespace snp;

using namespace bit_compare;

TEST(MatrixView, OffsetsAreColumnMajor) {
    std::vector<double> d(24);
    for (int i = 0; i < 24; ++i) d[i] = i;
    view2d m(create_matrix(d.data(), 3, 2));
    EXPECT_EQ(get_matrix(m.get(), 2, 1), 5.0);
    view3d m3(create_matrix3(d.data(), 2, 3, 4));
    EXPECT_EQ(get_matrix3(m3.get(), 1, 2, 3), 23.0);
    set_matrix3(m3.get(), 0, 1, 2, -1.0);
    EXPECT_EQ(d[0 + (1 + 2 * 3) * 2], -1.0);
}

TEST(MatrixView, OwnedMatricesFillAddAndCopy) {
    owned2d m(malloc_matrix(2, 3, 7.0));
    std::vector<double> out(6, 0.0);
    copy_matrix_data(m.get(), out.data());
    EXPECT_EQ(out, std::vector<double>(6, 7.0));

    set_matrix(m.get(), 1, 2, 1.5);
    add_matrix(m.get(), 1, 2, 2.0);
    EXPECT_EQ(get_matrix(m.get(), 1, 2), 3.5);
    initialize_matrix(m.get(), -2.0);
    EXPECT_EQ(get_matrix(m.get(), 1, 2), -2.0);

    owned3d m3(malloc_matrix3(2, 2, 2, 1.0));
    add_matrix3(m3.get(), 1, 1, 1, 0.25);
    EXPECT_EQ(get_matrix3(m3.get(), 1, 1, 1), 1.25);
    initialize_matrix3(m3.get(), 0.0);
    EXPECT_EQ(get_matrix3(m3.get(), 1, 1, 1), 0.0);

    owned2d empty(malloc_matrix(0, 5, 1.0));
    copy_matrix_data(empty.get(), nullptr);  // nothing to write
}

TEST(MatrixView, CountsBeyond32BitsAreRefused) {
    EXPECT_THROW(malloc_matrix(65536, 65536, 0.0), failure_error);
    EXPECT_THROW(malloc_matrix3(2048, 2048, 1024, 0.0), failure_error);
    EXPECT_THROW(checked_count(-1), failure_error);
}

TEST(FlatArray, ElementwiseOperations) {
    std::vector<double> x{1, 2, 3}, y{10, 20, 30}, out(3);
    array_plus_constant(x.data(), 3, out.data(), 0.5);
    EXPECT_EQ(out, (std::vector<double>{1.5, 2.5, 3.5}));
    array_plus_array(x.data(), y.data(), out.data(), 3, 2.0, -1.0);
    EXPECT_EQ(out, (std::vector<double>{-8, -16, -24}));
    // destination may alias a source
    array_plus_array(x.data(), y.data(), x.data(), 3, 1.0, 1.0);
    EXPECT_EQ(x, (std::vector<double>{11, 22, 33}));
    array_copy(y.data(), 3, out.data());
    EXPECT_EQ(out, y);
    array_copy(x.data(), 0, out.data());
    EXPECT_EQ(out, y);

    std::vector<int32_t> ints(4, 9);
    initialize_int(ints.data(), 3, -4);
    EXPECT_EQ(ints, (std::vector<int32_t>{-4, -4, -4, 9}));

    heap_array<int32_t> ia(malloc_int_array(5, 3));
    heap_array<double> da(malloc_double_array(5, 0.5));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ia[i], 3);
        EXPECT_EQ(da[i], 0.5);
    }
    heap_array<double> none(malloc_double_array(0, 1.0));
    EXPECT_NE(none.get(), nullptr);
}

TEST(FlatArray, ArrayPlusArrayRoundsEachProduct) {
    // 0.1*3 and 0.7*3 each round before the add; a fused multiply-add
    // would keep one product exact and differ in the last bit.
    double x = 0.1, y = 0.7, out;
    array_plus_array(&x, &y, &out, 1, 3.0, 3.0);
    volatile double a = 0.1 * 3.0, b = 0.7 * 3.0;
    EXPECT_EQ(bits(out), bits(a + b));
}

TEST(FlatArray, NormalizeDividesBySumInOrder) {
    std::vector<double> a{1, 3};
    normalize(a.data(), 2);
    EXPECT_EQ(a, (std::vector<double>{0.25, 0.75}));
    std::vector<double> z{0, 0};
    normalize(z.data(), 2);
    EXPECT_TRUE(std::isnan(z[0]) && std::isnan(z[1]));
    std::vector<double> signs{1, -1, 0};
    normalize(signs.data(), 3);
    EXPECT_EQ(signs[0], kInf);
    EXPECT_EQ(signs[1], -kInf);
    EXPECT_TRUE(std::isnan(signs[2]));
    std::vector<double> keep{5};
    normalize(keep.data(), 0);
    EXPECT_EQ(keep[0], 5);
    // True division, not a multiplication by the reciprocal.
    std::vector<double> t{1, 1, 1, 0.1};
    double sum = ((1.0 + 1.0) + 1.0) + 0.1;
    normalize(t.data(), 4);
    volatile double q = 0.1 / sum;
    EXPECT_EQ(bits(t[3]), bits(q));
}

TEST(FlatArray, GetValueChecksBothBounds) {
    std::vector<double> d{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(get_value(d.data(), 2, 1, 3, 2), 5.0);
    struct Case { int i, j; } bad[] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (auto c : bad) {
        try {
            get_value(d.data(), c.i, c.j, 3, 2);
            ADD_FAILURE() << "no fault at " << c.i << "," << c.j;
        } catch (const failure_error& f) {
            EXPECT_EQ(f.code, failure::index_out_of_bound);
            EXPECT_STREQ(find_failure(kTestOnlyFailures, f.code)->message, "Index out of bound");
        }
    }
}

TEST(LogDomain, PairwiseCases) {
    EXPECT_EQ(logsum_xy(0, 0), std::log(2.0));
    EXPECT_EQ(logsum_xy(0, 0), 0.6931471805599453);
    EXPECT_EQ(logsum_xy(-kInf, 5), 5.0);
    EXPECT_EQ(logsum_xy(5, -kInf), 5.0);
    EXPECT_TRUE(std::isnan(logsum_xy(-kInf, -kInf)));
    EXPECT_TRUE(std::isnan(logsum_xy(kInf, kInf)));
    EXPECT_TRUE(std::isnan(logsum_xy(kNaN, 1)));
    EXPECT_TRUE(std::isnan(logsum_xy(1, kNaN)));
    EXPECT_EQ(logsum_xy(kInf, 3), kInf);
    // The plain form's a + log(1) turns -0 into +0; the shortcut must too.
    EXPECT_EQ(bits(logsum_xy(-0.0, -100)), bits(0.0));
    EXPECT_EQ(bits(logsum_xy(-100, -0.0)), bits(0.0));
}

TEST(LogDomain, ShortcutMatchesPlainFormBitForBit) {
    std::mt19937_64 rng(12345);
    std::vector<double> special{0.0, -0.0, kInf, -kInf, kNaN, kRealMax, -kRealMax,
                                std::numeric_limits<double>::denorm_min(), 1e-300,
                                -36.7368005696771, -36.7368005696772, 36.7368005696771,
                                -37.0, 37.0, -38.0, 700.0, -745.2, 1.0, -1.0};
    auto check = [](double a, double b) {
        double fast = logsum_xy(a, b), plain = logsum_xy_plain(a, b);
        if (std::isnan(plain)) {
            EXPECT_TRUE(std::isnan(fast)) << a << " " << b;
        } else {
            EXPECT_EQ(bits(fast), bits(plain)) << a << " " << b;
        }
    };
    for (double a : special)
        for (double b : special) {
            check(a, b);
            check(a, a + b);
        }
    std::uniform_real_distribution<double> near(-45.0, 45.0), wide(-1e6, 1e6);
    for (int i = 0; i < 400000; ++i) {
        double a = wide(rng);
        check(a, a + near(rng));
        check(near(rng), near(rng));
        check(a + near(rng), a);
    }
    // Around the threshold, one ulp at a time.
    for (double base : {0.0, 1.0, -1000.0, 1e8}) {
        double d = kLogSumNegligible;
        for (int k = 0; k < 2000; ++k) {
            check(base, base + d);
            check(base + d, base);
            d = std::nextafter(d, 0.0);
        }
    }
}

// The absorb limit of the larger argument, at every binary exponent from
// -1074 to 1023 (powers of two, whose gap toward zero is half the other
// one, and the largest mantissas), both signs: differences one ulp at a time
// across the limit and far beyond it, against the plain form, the scalar
// step and the 4-lane step alike.
TEST(LogDomain, AbsorbLimitIsExactUlpByUlp) {
    std::vector<double> a, b;
    auto add = [&](double big, double d) {
        const double small = big + d;
        a.push_back(big), b.push_back(small);
        a.push_back(small), b.push_back(big);
    };
    std::mt19937_64 rng(77);
    for (int e = -1074; e <= 1023; ++e) {
        const double p2 = std::ldexp(1.0, e);
        const double mantissas[] = {p2, std::nextafter(2 * p2, 0.0),
                                    p2 * (1 + std::uniform_real_distribution<double>(0, 1)(rng))};
        for (double m : mantissas)
            for (double big : {m, -m}) {
                if (!std::isfinite(big)) continue;
                const double limit = logsum_absorb_limit(big);
                // step on the difference itself where the sum keeps it exact
                // enough to matter, else on the smaller argument
                double d = limit;
                for (int k = 0; k < 40; ++k) d = std::nextafter(d, -kInf);
                for (int k = 0; k < 80; ++k, d = std::nextafter(d, 0.0)) add(big, d);
                for (double f : {0.5, 0.9, 0.99, 1.01, 1.1, 2.0}) add(big, limit * f);
                double small = big + limit;
                for (int k = 0; k < 20; ++k) small = std::nextafter(small, -kInf);
                for (int k = 0; k < 40; ++k, small = std::nextafter(small, kInf))
                    a.push_back(big), b.push_back(small), a.push_back(small), b.push_back(big);
            }
    }
    ASSERT_GT(a.size(), 500000u);
    std::vector<double> lanes(a.size());
    snp::logsum_xy_n(a.data(), b.data(), lanes.data(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const double plain = logsum_xy_plain(a[i], b[i]);
        ASSERT_EQ(bit_compare::value_bits(logsum_xy(a[i], b[i])), bit_compare::value_bits(plain))
            << std::hexfloat << a[i] << " " << b[i];
        ASSERT_EQ(bit_compare::value_bits(lanes[i]), bit_compare::value_bits(plain))
            << std::hexfloat << a[i] << " " << b[i];
    }
    // The limit itself: -37 below exponent 3, then (e - 56) * 0.6932, and
    // every difference absorbed from exponent 56 on.
    EXPECT_EQ(logsum_absorb_limit(1.0), -37.0);
    EXPECT_EQ(logsum_absorb_limit(-0.0), -37.0);
    EXPECT_EQ(logsum_absorb_limit(1e5), (16 - 56) * 0.6932);
    EXPECT_EQ(logsum_absorb_limit(-1e5), (16 - 56) * 0.6932);
    EXPECT_GT(logsum_absorb_limit(std::ldexp(1.0, 57)), 0.0);
    EXPECT_EQ(bits(logsum_xy(std::ldexp(1.0, 60), 0.0)), bits(std::ldexp(1.0, 60)));
}

TEST(LogDomain, FoldsStartAtMinusRealmax) {
    std::vector<double> two{0, 0};
    EXPECT_EQ(logsum_array(two.data(), 2), std::log(2.0));
    EXPECT_EQ(logsum_array(nullptr, 0), -kRealMax);
    std::vector<double> neg_inf{-kInf, -kInf, -kInf};
    EXPECT_EQ(logsum_array(neg_inf.data(), 3), -kRealMax);
    std::vector<double> one{-1234.5};
    EXPECT_EQ(logsum_array(one.data(), 1), -1234.5);
    std::vector<double> with_nan{1, kNaN, 2};
    EXPECT_TRUE(std::isnan(logsum_array(with_nan.data(), 3)));
    std::vector<double> two_inf{kInf, 0, kInf};
    EXPECT_TRUE(std::isnan(logsum_array(two_inf.data(), 3)));

    std::vector<double> w{1, 2};
    EXPECT_EQ(logsum_array_weight(w.data(), 2, 2.0), logsum_xy(2, 4));

    std::mt19937_64 rng(7);
    std::normal_distribution<double> g(0, 30);
    std::vector<double> x(1000);
    for (auto& v : x) v = g(rng);
    double acc = -kRealMax;
    for (double v : x) acc = logsum_xy_plain(acc, v);
    EXPECT_EQ(bits(logsum_array(x.data(), 1000)), bits(acc));
    EXPECT_EQ(bits(logsum_array_weight(x.data(), 1000, 1.0)), bits(acc));
}

TEST(LogDomain, ConstantTakesSourceAsFirstArgument) {
    std::vector<double> s{0, -kInf}, d(2);
    logsum_constant(s.data(), 2, d.data(), 0.0);
    EXPECT_EQ(d[0], std::log(2.0));
    EXPECT_EQ(d[1], 0.0);
    logsum_constant(s.data(), 2, s.data(), 0.0);  // in place
    EXPECT_EQ(s, d);
}

// The variates rand() will give after srand(seed), as doubles.
std::vector<int> replay(unsigned seed, int n) {
    std::srand(seed);
    std::vector<int> v(n);
    for (int& x : v) x = std::rand();
    std::srand(seed);
    return v;
}

TEST(RandomDraws, SignsFollowStrictHalf) {
    EXPECT_LT(1073741823 / 2147483647.0, 0.5);
    EXPECT_GT(1073741824 / 2147483647.0, 0.5);
    for (unsigned seed : {1u, 2u, 99u}) {
        std::vector<int> r = replay(seed, 9);
        std::vector<int32_t> a(8, 0);
        initialize_int_random(a.data(), 8);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], r[i] / 2147483647.0 > 0.5 ? 1 : -1);
        // exactly 8 draws were taken
        EXPECT_EQ(std::rand(), r[8]);
    }
    std::srand(5);
    int first = std::rand();
    std::srand(5);
    initialize_int_random(nullptr, 0);
    EXPECT_EQ(std::rand(), first);
}

TEST(RandomDraws, CategoricalFollowsRunningSum) {
    struct Case {
        std::vector<double> w;
    } cases[] = {{{0.25, 0.25}}, {{0.7, 0.7}}, {{0, 1}}, {{1}}, {{0.1, 0.2, 0.3, 0.4}},
                 {{-0.5, 1.0}}};
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed < 40; ++seed) {
            std::vector<int> r = replay(seed, 200);
            int32_t got = mnrnd(c.w.data(), static_cast<int32_t>(c.w.size()));
            // Expected from the replayed variates.
            int32_t want = 0;
            for (int x : r) {
                double v = x / 2147483647.0, s = 0;
                for (size_t i = 0; i < c.w.size() && !want; ++i) {
                    s += c.w[i];
                    if (!(s < v)) want = static_cast<int32_t>(i) + 1;
                }
                if (want) break;
            }
            EXPECT_EQ(got, want);
        }
    }
}

TEST(RandomDraws, HopelessWeightsAreRefused) {
    std::vector<double> zeros{0, 0}, nans{kNaN, 1}, negative{-1, -2};
    EXPECT_THROW(mnrnd(zeros.data(), 2), failure_error);
    EXPECT_THROW(mnrnd(nans.data(), 2), failure_error);
    EXPECT_THROW(mnrnd(negative.data(), 2), failure_error);
    EXPECT_THROW(mnrnd(zeros.data(), 0), failure_error);
    EXPECT_THROW(mnrnd(zeros.data(), -3), failure_error);
}

}  // namespace

namespace {

// Long element-wise log-sums run on several threads: 1, 2, 3 and every
// core give the bits of the written order, NaN payloads included, whatever
// the split (lengths that leave every remainder of the ranges).
TEST(LogDomain, ElementWiseOnThreadsKeepsEveryBit) {
    std::mt19937_64 rng(41);
    std::uniform_real_distribution<double> u(-60, 60);
    const std::vector<double> nans = distinct_nans();
    const int32_t n = (1 << 19) + 13;
    std::vector<double> x(n), y(n);
    for (int32_t i = 0; i < n; ++i) {
        x[i] = u(rng);
        y[i] = i % 97 == 0 ? nans[size_t(i) % nans.size()] : x[i] + u(rng) * 0.5;
        if (i % 89 == 0) x[i] = nans[size_t(i / 89) % nans.size()];
    }
    std::vector<double> want(n), want_c(n);
    for (int32_t i = 0; i < n; ++i) {
        want[i] = logsum_written_order(x[i], y[i]);
        want_c[i] = logsum_written_order(x[i], -3.25);
    }
    const char* before = std::getenv("SNP_THREADS");
    const std::string saved = before ? before : "";
    for (const char* threads : {"1", "2", "3", "64"}) {
        setenv("SNP_THREADS", threads, 1);
        for (int32_t len : {n, n - 1, 1 << 18, 3 * (1 << 17) + 1}) {
            std::vector<double> out(n, -1.0), out_c(n, -1.0);
            logsum_pairs(x.data(), y.data(), out.data(), len);
            logsum_constant(x.data(), len, out_c.data(), -3.25);
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_EQ(bits(out[i]), bits(i < len ? want[i] : -1.0)) << threads << " " << len << " " << i;
                ASSERT_EQ(bits(out_c[i]), bits(i < len ? want_c[i] : -1.0)) << threads << " " << len << " " << i;
            }
        }
    }
    if (before) setenv("SNP_THREADS", saved.c_str(), 1);
    else unsetenv("SNP_THREADS");
}

}  // namespace
