// The genotype kernels: argument tests, the shared-tail softplus forms, and
// the fast objective and derivatives against the plain reference, bit for
// bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define SNP_UNDER_VALGRIND (RUNNING_ON_VALGRIND != 0)
#else
#define SNP_UNDER_VALGRIND false
#endif

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/log_domain.h"
#include "core/matrix_view.h"
#include "core/vector_math.h"
#include "core/failure.h"
#include "core/interrupt.h"
#include "model/genotype_args.h"
#include "model/genotype_cost.h"
#include "model/genotype_slope.h"
#include "model/genotype_terms.h"
#include "tests/unit/allele_reference.h"
#include "tests/unit/bit_compare.h"
#include "tests/unit/interrupt_watch.h"

namespace {

using namespace snp;

using namespace bit_compare;

TEST(ModelArgs, CountsTruncateOrAreRefused) {
    struct Case {
        double v;
        bool ok;
        int32_t want;
    } cases[] = {
        {2.9, true, 2},
        {0.5, true, 0},
        {-0.5, true, 0},
        {-2.9, true, -2},
        {2147483647.0, true, INT32_MAX},
        {2147483647.9, true, INT32_MAX},
        {2147483648.0, false, 0},
        {-2147483648.0, true, INT32_MIN},
        {-2147483648.9, true, INT32_MIN},
        {-2147483649.0, false, 0},
        {kNaN, false, 0},
        {kInf, false, 0},
        {-kInf, false, 0},
        {1e300, false, 0},
    };
    for (const auto& c : cases) {
        int32_t got = -7;
        EXPECT_EQ(truncate_count(c.v, &got), c.ok) << c.v;
        if (c.ok) {
            EXPECT_EQ(got, c.want) << c.v;
        }
    }
}

TEST(ModelArgs, GenotypeCodes) {
    struct Case {
        double v;
        int32_t code;
    } cases[] = {{0, 0},     {-0.0, 0},   {1, 1},      {2, 2},     {1.9, 1},   {-0.5, 0},
                 {2.7, 2},   {-0.999, 0}, {2.999, 2},  {3, -1},    {-1, -1},   {kNaN, -1},
                 {kInf, -1}, {-kInf, -1}, {1e300, -1}, {-1e300, -1}};
    for (const auto& c : cases) EXPECT_EQ(genotype_code(c.v), c.code) << c.v;
    std::vector<double> g{0, 1, 2, 3};
    EXPECT_NO_THROW(checkGenotypes(g.data(), 3));
    EXPECT_THROW(checkGenotypes(g.data(), 4), failure_error);
}

TEST(ModelArgs, ShapeConditions) {
    // nSnp 3, nDim 2, 2 paternal, 3 maternal: X 2 x 5, W 6 x 3.
    const model_dims d{3, 2, 2, 3, 0};
    const model_shapes ok{2, 5, 3, 1, 3, 2, 3, 1, 6, 3};
    auto with = [](const model_dims& dims, model_shapes s, auto change) {
        change(s);
        return checkShapes(&dims, &s);
    };
    auto same = [](model_shapes&) {};
    EXPECT_TRUE(with(d, ok, same));
    EXPECT_TRUE(with(d, ok, [](model_shapes& s) { s.x_rows = 5, s.x_cols = 2; }));  // X'
    EXPECT_TRUE(with(d, ok, [](model_shapes& s) { s.x_rows = 1, s.x_cols = 10; }));
    EXPECT_FALSE(with(d, ok, [](model_shapes& s) { s.x_cols = 4; }));
    EXPECT_TRUE(with(d, ok, [](model_shapes& s) { s.g_rows = 1, s.g_cols = 3; }));
    EXPECT_FALSE(with(d, ok, [](model_shapes& s) { s.g_rows = 3, s.g_cols = 2; }));
    EXPECT_FALSE(with(d, ok, [](model_shapes& s) { s.a_rows = 2, s.a_cols = 3; }));  // A'
    EXPECT_TRUE(with(d, ok, [](model_shapes& s) { s.b_rows = 1, s.b_cols = 3; }));
    EXPECT_FALSE(with(d, ok, [](model_shapes& s) { s.b_rows = 3, s.b_cols = 3; }));
    EXPECT_FALSE(with(d, ok, [](model_shapes& s) { s.w_rows = 2, s.w_cols = 9; }));  // 2x3x3
    EXPECT_FALSE(with(d, ok, [](model_shapes& s) { s.w_cols = 4; }));

    // isSame: X holds nPaternal columns and nPaternal must equal nMaternal.
    const model_dims ds{3, 2, 2, 2, 1};
    model_shapes s = ok;
    s.x_cols = 2;
    s.w_rows = 4;
    EXPECT_TRUE(checkShapes(&ds, &s));
    const model_dims unequal{3, 2, 2, 3, 1};
    EXPECT_FALSE(with(unequal, ok, same));
    EXPECT_FALSE(with(unequal, s, same));
    const model_dims half{3, 2, 2, 2, 0};  // isSame 0.5 reads as 0
    EXPECT_FALSE(with(half, s, same));
}

TEST(ModelArgs, NegativeCountsAreInfeasible) {
    // Each set's counts and extents agree in every product (a negative
    // count pair multiplies to the number of weights, nDim 0 empties X);
    // only the sign of a count refuses it.
    struct Case {
        model_dims dims;
        model_shapes shapes;
    } cases[] = {
        {{1, 0, -1, -1, 0}, {0, 0, 1, 1, 1, 0, 1, 1, 1, 1}},    // one weight
        {{1, 0, -2, -3, 0}, {0, 0, 1, 1, 1, 0, 1, 1, 6, 1}},    // six weights
        {{2, 0, -2, -2, 1}, {0, 0, 2, 1, 2, 0, 2, 1, 4, 2}},    // isSame
        {{0, 0, -1, -1, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 1, 0}},    // no SNP
        {{1, -1, 1, 0, 0}, {1, 1, 1, 1, 1, 0, 1, 1, 0, 1}},     // nDim
        {{-1, 0, 1, 1, 0}, {0, 0, 1, 1, 1, 0, 1, 1, 1, 1}},     // nSnp
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(checkShapes(&c.dims, &c.shapes))
            << c.dims.nSnp << " " << c.dims.nDim << " " << c.dims.nPaternal << " "
            << c.dims.nMaternal;
        EXPECT_THROW(check_genotype_set(c.dims, c.shapes, genotype_result::cost), failure_error);
    }
    // The same sets with the counts' signs flipped are feasible.
    const model_dims one{1, 0, 1, 1, 0};
    const model_shapes one_shapes{0, 0, 1, 1, 1, 0, 1, 1, 1, 1};
    EXPECT_TRUE(checkShapes(&one, &one_shapes));
    const model_dims six{1, 0, 2, 3, 0};
    const model_shapes six_shapes{0, 0, 1, 1, 1, 0, 1, 1, 6, 1};
    EXPECT_TRUE(checkShapes(&six, &six_shapes));
}

TEST(ModelArgs, ProductsThatWouldWrapAreInfeasible) {
    // nDim * nPaternal = 2^32 wraps to 0 in 32 bits: an empty X would match.
    const model_dims x_wrap{0, 65536, 65536, 65536, 1};
    const model_shapes empty_x{0, 0, 0, 1, 0, 65536, 0, 1, 0, 0};
    EXPECT_FALSE(checkShapes(&x_wrap, &empty_x));
    // nPaternal * nMaternal = 2^32: a 0 x 1 W would match and then be read.
    const model_dims w_wrap{1, 0, 65536, 65536, 0};
    const model_shapes empty_w{0, 0, 1, 1, 1, 0, 1, 1, 0, 1};
    EXPECT_FALSE(checkShapes(&w_wrap, &empty_w));
    // nPaternal + nMaternal beyond 32 bits, with nDim 0 making X's count 0.
    const model_dims sum_wrap{0, 0, INT32_MAX, 1, 0};
    const model_shapes s{0, 0, 0, 1, 0, 0, 0, 1, INT32_MAX, 0};
    EXPECT_FALSE(checkShapes(&sum_wrap, &s));

    // N * N of the Hessian: 46340^2 fits, 46341^2 does not.
    const model_dims n_fits{0, 1, 23170, 23170, 0};
    const model_dims n_wraps{0, 1, 23170, 23171, 0};
    const model_dims n_big{0, 2, 16384, 16384, 0};
    EXPECT_TRUE(derivativeSizesFit(&n_fits));
    EXPECT_FALSE(derivativeSizesFit(&n_wraps));
    EXPECT_FALSE(derivativeSizesFit(&n_big));
}

// The values of q (and the separately rounded -q) where a shared tail could
// go wrong: zeros of both signs, the shortcut's edge, the overflow of exp,
// subnormals, infinities and NaN.
std::vector<q_pair> adversarial_q() {
    const double dots[] = {0.0,    -0.0, 1e-310, -1e-310, 0.1,   -0.1,   1.0,   -1.0,
                           36.9,   37.0, 37.1,   -37.0,   -37.1, 709.0,  710.0, -745.0,
                           1e300,  kRealMax, -kRealMax, kInf, -kInf,  kNaN,  3.0,   -3.5};
    const double bs[] = {0.0, -0.0, 0.3, -0.3, 1e-300, kRealMax, -kRealMax, kInf, kNaN, -37.0};
    std::vector<q_pair> out;
    for (double dot : dots)
        for (double b : bs) out.push_back({dot + b, -dot - b});
    std::mt19937_64 rng(1);
    std::normal_distribution<double> normal;
    for (int t = 0; t < 20000; ++t) {
        double dot = normal(rng) * (t % 3 == 0 ? 30.0 : 3.0), b = normal(rng);
        out.push_back({dot + b, -dot - b});
    }
    return out;
}

TEST(ModelTerms, SharedTailsGiveTheBitsOfTheTwoCalls) {
    for (const q_pair& v : adversarial_q()) {
        double lq, lnq, lam, mu;
        softplus_pair(v, &lq, &lnq);
        log_frequencies(v, &lam, &mu);
        ASSERT_EQ(value_bits(lq), value_bits(logsum_xy_plain(v.q, 0.0))) << v.q;
        ASSERT_EQ(value_bits(lnq), value_bits(logsum_xy_plain(v.nq, 0.0))) << v.q;
        ASSERT_EQ(value_bits(lam), value_bits(-logsum_xy_plain(0.0, v.nq))) << v.q;
        ASSERT_EQ(value_bits(mu), value_bits(-logsum_xy_plain(0.0, v.q))) << v.q;
    }
}

// The math path of one pass of a test: 0 the widest vector path, 1 four
// lanes (where eight would run), 2 scalar.
struct math_path_scope {
    std::unique_ptr<four_lane_math_scope> four;
    std::unique_ptr<scalar_math_scope> off;
    explicit math_path_scope(int path) {
        if (path == 1) four = std::make_unique<four_lane_math_scope>();
        if (path == 2) off = std::make_unique<scalar_math_scope>();
    }
};

// The array forms take the same values as the scalar ones, each column on
// its own, whatever its neighbours: the adversarial values shuffled and in
// runs of every length across the lane remainders.
TEST(ModelTerms, ColumnFormsGiveTheBitsOfTheScalarForms) {
    std::vector<q_pair> v = adversarial_q();
    std::mt19937_64 rng(5);
    std::shuffle(v.begin(), v.end(), rng);
    for (int path = 0; path < 3; ++path) {
        const math_path_scope on(path);
        const math_kernels& mk = math_kernels_for(active_math_path());
        for (size_t start = 0, len = 1; start < v.size(); start += len, len = len % 13 + 1) {
            const auto n = static_cast<int32_t>(std::min(len, v.size() - start));
            std::vector<double> q(n), nq(n), tail(n), lam(n), mu(n), lq(n), lnq(n);
            for (int32_t c = 0; c < n; ++c) q[c] = v[start + c].q, nq[c] = v[start + c].nq;
            log_frequency_columns(mk, q.data(), nq.data(), n, tail.data(), lam.data(), mu.data());
            softplus_columns(mk, q.data(), nq.data(), n, tail.data(), lq.data(), lnq.data());
            for (int32_t c = 0; c < n; ++c) {
                double want_lq, want_lnq, want_lam, want_mu;
                softplus_pair(v[start + c], &want_lq, &want_lnq);
                log_frequencies(v[start + c], &want_lam, &want_mu);
                ASSERT_EQ(value_bits(lq[c]), value_bits(want_lq)) << q[c];
                ASSERT_EQ(value_bits(lnq[c]), value_bits(want_lnq)) << q[c];
                ASSERT_EQ(value_bits(lam[c]), value_bits(want_lam)) << q[c];
                ASSERT_EQ(value_bits(mu[c]), value_bits(want_mu)) << q[c];
            }
        }
    }
}

TEST(ModelTerms, CoefAXAndMarginals) {
    // A 2 x 2 (rows = SNPs), X 2 x 3; with isSame, column 2 + k reads column k.
    std::vector<double> a{1, 2, 3, 4}, x{1, 10, 2, 20, 3, 30};
    view2d A(create_matrix(a.data(), 2, 2)), X(create_matrix(x.data(), 2, 3));
    const model_dims d{2, 2, 2, 1, 0};
    EXPECT_EQ(coefAX(A.get(), 1, X.get(), 2, &d), 2 * 3 + 4 * 30.0);
    const model_dims same{2, 2, 2, 2, 1};
    EXPECT_EQ(coefAX(A.get(), 0, X.get(), 3, &same), coefAX(A.get(), 0, X.get(), 1, &same));
    EXPECT_EQ(coefAX(A.get(), 0, X.get(), 3, &same), 1 * 2 + 3 * 20.0);

    // W as 2 x 3 x 2: probRow sums over maternal k, probCol over paternal j.
    std::vector<double> w(12);
    for (int t = 0; t < 12; ++t) w[t] = t + 1;
    view3d W(create_matrix3(w.data(), 2, 3, 2));
    const model_dims dw{2, 1, 2, 3, 0};
    EXPECT_EQ(probRow(W.get(), 1, 1, &dw), 8.0 + 10 + 12);
    EXPECT_EQ(probCol(W.get(), 2, 0, &dw), 5.0 + 6);
}

struct kernel_inputs {
    view2d X, A;
    view3d W;
    model_dims dims;
    genotype_inputs in;
};

kernel_inputs views_of(reference::problem& p) {
    kernel_inputs k;
    k.X.reset(create_matrix(p.X.data(), p.nDim, p.nCols()));
    k.A.reset(create_matrix(p.A.data(), p.nSnp, p.nDim));
    k.W.reset(create_matrix3(p.W.data(), p.nP, p.nM, p.nSnp));
    k.dims = {p.nSnp, p.nDim, p.nP, p.nM, p.same};
    k.in = {k.X.get(), p.g.data(), k.A.get(), p.B.data(), k.W.get()};
    return k;
}

// The derivatives of p by slope(gradient, hessian) from zero, with the
// Hessian and, where `alone`, once more without it: each with the plain
// order's bits.
template <class Slope>
::testing::AssertionResult derivatives_match(const reference::problem& p, const reference::derivatives& want,
                                             bool alone, Slope slope) {
    const int32_t n = p.n(), S = p.slots();
    std::vector<double> g(n), h(size_t(n) * n), g_alone(n);
    view2d vg(create_matrix(g.data(), p.nDim, S));
    view2d vh(create_matrix(h.data(), n, n));
    slope(vg.get(), vh.get());
    if (!same_bits(g, want.gradient)) return ::testing::AssertionFailure() << "gradient";
    if (!same_bits(h, want.hessian)) return ::testing::AssertionFailure() << "Hessian";
    if (!alone) return ::testing::AssertionSuccess();
    view2d va(create_matrix(g_alone.data(), p.nDim, S));
    slope(va.get(), nullptr);
    if (!same_bits(g_alone, want.gradient)) return ::testing::AssertionFailure() << "gradient alone";
    return ::testing::AssertionSuccess();
}

// genotypeSlope over the inputs of k, for derivatives_match.
inline auto slope_call(const kernel_inputs& k) {
    return [&k](mat2d* g, mat2d* h) { genotypeSlope(&k.dims, k.in, g, h); };
}

struct shape {
    int32_t nDim, nP, nM, same;
};

std::vector<shape> shapes() {
    std::vector<shape> out;
    for (int32_t nDim : {0, 1, 2, 3})
        for (int32_t nP : {0, 1, 3})
            for (int32_t nM : {0, 1, 4}) {
                out.push_back({nDim, nP, nM, 0});
                if (nP == nM) out.push_back({nDim, nP, nM, 1});
            }
    out.push_back({2, 4, 4, 1});
    out.push_back({2, 5, 2, 0});
    return out;
}

TEST(ModelKernels, ObjectiveMatchesThePlainOrderBitForBit) {
    std::mt19937_64 rng(11);
    int compared = 0;
    for (bool wild : {false, true})
        for (const shape& s : shapes())
            for (int rep = 0; rep < 6; ++rep) {
                reference::problem p =
                    reference::random_problem(rng, 17, s.nDim, s.nP, s.nM, s.same, wild);
                kernel_inputs k = views_of(p);
                const double want = reference::cost(p);
                const double got = genotypeCost(&k.dims, k.in);
                ASSERT_EQ(value_bits(got), value_bits(want)) << "nDim " << s.nDim << " nP " << s.nP << " nM "
                                                 << s.nM << " same " << s.same << " wild " << wild;
                ++compared;
            }
    EXPECT_GT(compared, 300);
}

// The vector terms: candidate and pair counts leaving every lane remainder
// (of 4 and of 8) and pair batches that do not fill (17 x 17 pairs span two), against the
// plain reference and against the scalar path in the same process.
std::vector<shape> lane_shapes() {
    std::vector<shape> out;
    for (int32_t nP : {1, 2, 3, 4, 5, 6, 7, 9, 17})
        for (int32_t nM : {1, 2, 3, 4, 5, 7, 17}) {
            out.push_back({nP % 3, nP, nM, 0});
            if (nP == nM) out.push_back({2, nP, nM, 1});
        }
    return out;
}

TEST(ModelKernels, VectorTermsEqualScalarTerms) {
    std::mt19937_64 rng(13);
    for (bool wild : {false, true})
        for (const shape& s : lane_shapes()) {
            reference::problem p = reference::random_problem(rng, 9, s.nDim, s.nP, s.nM, s.same, wild);
            kernel_inputs k = views_of(p);
            const auto where = ::testing::Message() << "nDim " << s.nDim << " nP " << s.nP << " nM "
                                                    << s.nM << " same " << s.same << " wild " << wild;
            const double want = reference::cost(p);
            const reference::derivatives want_d = reference::slope(p);
            for (int path = 0; path < 3; ++path) {
                const math_path_scope on(path);
                ASSERT_EQ(value_bits(genotypeCost(&k.dims, k.in)), value_bits(want)) << where;
                ASSERT_TRUE(derivatives_match(p, want_d, false, slope_call(k))) << where;
            }
        }
}

// SNP counts and pair counts around the batch bounds: batches that fill
// and one more SNP, SNPs of exactly kBatchPairs pairs and of one more (worked
// alone in chunks, the last one short, chunks starting inside a maternal
// column), more columns than a batch holds; ordinary and wild values (NaN,
// infinities, signed zeros), on every path, against the plain order.
TEST(ModelKernels, BatchBoundsKeepThePlainOrder) {
    struct batch_case {
        int32_t nSnp, nDim, nP, nM, same;
    };
    const int32_t one = kBatchSnps;                              // 1 x 1 SNPs per batch
    const int32_t four = std::min(kBatchSnps, kBatchPairs / 16);  // 4 x 4
    const batch_case cases[] = {
        {one - 1, 2, 1, 1, 0},
        {one, 1, 1, 1, 0},
        {2 * one + 1, 2, 1, 1, 0},
        {one + 3, 1, 1, 1, 1},
        {four + 1, 2, 4, 4, 0},
        {2 * four - 1, 2, 4, 4, 1},
        {3, 1, 16, kBatchPairs / 16, 0},      // exactly a batch of pairs
        {3, 1, 17, kBatchPairs / 17 + 1, 0},  // one SNP in chunks
        {4, 1, 23, 23, 1},
        {3, 1, 1, kBatchPairs + 1, 0},
        {3, 1, kBatchPairs + 3, 1, 0},
        {5, 1, kBatchColumns + 1, 0, 0},      // more columns than a batch
        {kBatchColumns / 7 + 2, 1, 4, 3, 0},  // batches bounded by their columns
    };
    std::mt19937_64 rng(21);
    for (bool wild : {false, true})
        for (const batch_case& b : cases) {
            reference::problem p = reference::random_problem(rng, b.nSnp, b.nDim, b.nP, b.nM, b.same, wild);
            kernel_inputs k = views_of(p);
            const auto where = ::testing::Message() << "nSnp " << b.nSnp << " nP " << b.nP << " nM " << b.nM
                                                    << " same " << b.same << " wild " << wild;
            const double want = reference::cost(p);
            const reference::derivatives want_d = reference::slope(p);
            for (int path = 0; path < 3; ++path) {
                const math_path_scope on(path);
                ASSERT_EQ(value_bits(genotypeCost(&k.dims, k.in)), value_bits(want)) << where;
                ASSERT_TRUE(derivatives_match(p, want_d, true, slope_call(k))) << where;
            }
        }
}

TEST(ModelKernels, DerivativesMatchThePlainOrderBitForBit) {
    std::mt19937_64 rng(12);
    for (bool wild : {false, true})
        for (const shape& s : shapes())
            for (int rep = 0; rep < 6; ++rep) {
                reference::problem p =
                    reference::random_problem(rng, 17, s.nDim, s.nP, s.nM, s.same, wild);
                kernel_inputs k = views_of(p);
                const reference::derivatives want = reference::slope(p);
                ASSERT_TRUE(derivatives_match(p, want, true, slope_call(k)))
                    << "nDim " << s.nDim << " nP " << s.nP << " nM " << s.nM << " same " << s.same
                    << " wild " << wild;
            }
}

// The Hessian's cross blocks (j, nP+k) and (nP+k, j) receive the same terms
// in the same order; where they start with the same bits the second is
// copied from the first at the end, and otherwise both are accumulated.
// Started from X in both, from Y in both, or from X and Y: each block ends
// as it does when started the same in both.
TEST(ModelKernels, CrossBlocksKeepTheirOwnStart) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const shape& s : shapes()) {
        if (s.nP == 0 || s.nM == 0) continue;
        reference::problem p = reference::random_problem(rng, 11, s.nDim, s.nP, s.nM, s.same, false);
        kernel_inputs k = views_of(p);
        const int32_t n = p.n(), S = p.slots(), d = p.nDim;
        std::vector<double> base(size_t(n) * n);
        for (double& v : base) v = u(rng);
        auto cross = [&](std::vector<double>& h, bool upper) -> std::vector<double*> {
            std::vector<double*> at;
            for (int32_t j = 0; j < s.nP; ++j)
                for (int32_t m = 0; m < s.nM; ++m)
                    for (int32_t d1 = 0; d1 < d; ++d1)
                        for (int32_t d2 = 0; d2 < d; ++d2) {
                            const int32_t r = (upper ? j : s.nP + m) * d + d1;
                            const int32_t c = (upper ? s.nP + m : j) * d + d2;
                            at.push_back(&h[size_t(r) + size_t(c) * n]);
                        }
            return at;
        };
        std::vector<double> both_x = base, both_y = base, mixed = base;
        {
            auto up = cross(both_x, true), lo = cross(both_x, false);
            for (size_t q = 0; q < up.size(); ++q) *lo[q] = *up[q];
            auto up_y = cross(both_y, true), lo_y = cross(both_y, false);
            for (size_t q = 0; q < up_y.size(); ++q) *up_y[q] = *lo_y[q];
            auto up_m = cross(mixed, true), lo_m = cross(mixed, false);
            for (size_t q = 0; q < up_m.size(); ++q) *up_m[q] = *up[q], *lo_m[q] = *lo_y[q];
        }
        for (std::vector<double>* h : {&both_x, &both_y, &mixed}) {
            std::vector<double> g(static_cast<size_t>(d) * static_cast<size_t>(S));
            view2d vg(create_matrix(g.data(), d, S));
            view2d vh(create_matrix(h->data(), n, n));
            genotypeSlope(&k.dims, k.in, vg.get(), vh.get());
        }
        auto up_x = cross(both_x, true), lo_y = cross(both_y, false);
        auto up_m = cross(mixed, true), lo_m = cross(mixed, false);
        for (size_t q = 0; q < up_x.size(); ++q) {
            ASSERT_EQ(bits(*up_m[q]), bits(*up_x[q])) << s.nP << " " << s.nM;
            ASSERT_EQ(bits(*lo_m[q]), bits(*lo_y[q])) << s.nP << " " << s.nM;
        }
        // everything else equal, and each cross pair alike where it started alike
        auto lo_x = cross(both_x, false);
        for (size_t q = 0; q < up_x.size(); ++q) ASSERT_EQ(bits(*up_x[q]), bits(*lo_x[q]));
        for (size_t e = 0; e < base.size(); ++e) {
            if (std::find(up_m.begin(), up_m.end(), &mixed[e]) == up_m.end() &&
                std::find(lo_m.begin(), lo_m.end(), &mixed[e]) == lo_m.end()) {
                ASSERT_EQ(bits(mixed[e]), bits(both_x[e]));
            }
        }
    }
}

// The objective and the derivatives with their batches formed on worker
// threads: every count of
// workers (none, fewer than the batches, more) gives the plain order's
// bits, for batches of every kind (1 x 1 SNPs, pair batches, column-bound
// batches, isSame, no pairs, a last batch short) and for wild values; SNPs
// worked alone in chunks stay on the calling thread.
TEST(ModelKernels, EveryWorkerCountGivesThePlainOrderBits) {
    struct worker_case {
        int32_t nSnp, nDim, nP, nM, same;
    };
    const int32_t one = kBatchSnps;
    const int32_t four = std::min(kBatchSnps, kBatchPairs / 16);
    const worker_case cases[] = {
        {3 * one + 5, 2, 1, 1, 0},
        {7 * four + 3, 2, 4, 4, 0},
        {5 * four, 1, 4, 4, 1},
        {9 * four + 1, 0, 4, 4, 0},
        {40, 3, 17, 17, 0},
        {3 * (kBatchColumns / 7) + 1, 1, 4, 3, 0},
        {2 * one + 1, 2, 5, 0, 0},
        {3, 1, 1, kBatchPairs + 1, 0},
    };
    std::mt19937_64 rng(23);
    for (bool wild : {false, true})
        for (const worker_case& c : cases) {
            reference::problem p = reference::random_problem(rng, c.nSnp, c.nDim, c.nP, c.nM, c.same, wild);
            kernel_inputs k = views_of(p);
            const double want = reference::cost(p);
            const reference::derivatives want_d = reference::slope(p);
            // valgrind runs one thread at a time: fewer counts there.
            const std::vector<int32_t> counts =
                SNP_UNDER_VALGRIND ? std::vector<int32_t>{0, 2, 7} : std::vector<int32_t>{0, 1, 2, 3, 7, 40};
            for (int32_t workers : counts) {
                const auto where = ::testing::Message() << "nSnp " << c.nSnp << " nP " << c.nP << " nM " << c.nM
                                                        << " same " << c.same << " wild " << wild << " workers "
                                                        << workers;
                ASSERT_EQ(value_bits(detail::genotype_cost_on(&k.dims, k.in, workers)), value_bits(want)) << where;
                ASSERT_TRUE(derivatives_match(p, want_d, true, [&](mat2d* g, mat2d* h) {
                    detail::add_slope_terms_on(&k.dims, k.in, g, h, workers);
                })) << where;
            }
        }
}

// An interrupt seen by the calling thread while workers form batches ends
// the objective's call and the derivatives' with every worker stopped and
// joined, from the first look and a
// later one; the probe is asked on the calling thread only.
TEST(ModelKernels, InterruptStopsEveryBatchWorker) {
    using namespace interrupt_watch;
    begin();
    // Three looks' worth of work (one per 2^22 units, 41 units a SNP).
    std::mt19937_64 rng(29);
    reference::problem p = reference::random_problem(rng, 320000, 2, 4, 4, 0, false);
    kernel_inputs k = views_of(p);
    const int before = threads_now();
    const interrupt_probe previous = exchange_interrupt_probe(probe);
    for (int32_t workers : {1, 3})
        for (int at : {0, 1}) {
            arm(at);
            bool interrupted = false;
            try {
                detail::genotype_cost_on(&k.dims, k.in, workers);
            } catch (const failure_error& e) {
                interrupted = e.code == failure::interrupted;
            }
            EXPECT_TRUE(interrupted) << workers << " workers, look " << at;
            EXPECT_EQ(threads_settled(before), before) << workers << " workers: a thread left behind";
            // The derivatives the same way (gradient alone: 2^22 units come
            // sooner with the Hessian's).
            arm(at);
            interrupted = false;
            std::vector<double> g(size_t(p.n()));
            view2d vg(create_matrix(g.data(), p.nDim, p.slots()));
            try {
                detail::add_slope_terms_on(&k.dims, k.in, vg.get(), nullptr, workers);
            } catch (const failure_error& e) {
                interrupted = e.code == failure::interrupted;
            }
            EXPECT_TRUE(interrupted) << workers << " slope workers, look " << at;
            EXPECT_EQ(threads_settled(before), before) << workers << " slope workers: a thread left behind";
        }
    exchange_interrupt_probe(previous);
    EXPECT_EQ(foreign_looks(), 0) << "the probe was asked off the calling thread";
}

TEST(ModelKernels, BadGenotypeIsFoundBeforeAnyWork) {
    std::mt19937_64 rng(13);
    reference::problem p = reference::random_problem(rng, 5, 2, 2, 2, 0, false);
    p.g[4] = 3;
    kernel_inputs k = views_of(p);
    std::vector<double> g(8, 0.0), h(64, 0.0);
    view2d vg(create_matrix(g.data(), 2, 4)), vh(create_matrix(h.data(), 8, 8));
    EXPECT_THROW(genotypeCost(&k.dims, k.in), failure_error);
    EXPECT_THROW(genotypeSlope(&k.dims, k.in, vg.get(), vh.get()), failure_error);
    EXPECT_EQ(g, std::vector<double>(8, 0.0));
    EXPECT_EQ(h, std::vector<double>(64, 0.0));
}

// Central differences of the objective and of the gradient, moved one
// coordinate at a time; without isSame each X column is one slot.
TEST(ModelKernels, DerivativesAgreeWithFiniteDifferences) {
    std::mt19937_64 rng(14);
    for (int32_t nM : {0, 1, 3}) {
        reference::problem p = reference::random_problem(rng, 40, 2, 2, nM, 0, false);
        const int32_t n = p.n(), S = p.slots();
        auto derivs = [&](reference::problem& q, std::vector<double>& g, std::vector<double>* h) {
            kernel_inputs k = views_of(q);
            g.assign(n, 0.0);
            view2d vg(create_matrix(g.data(), q.nDim, S));
            view2d vh;
            if (h) {
                h->assign(size_t(n) * n, 0.0);
                vh.reset(create_matrix(h->data(), n, n));
            }
            genotypeSlope(&k.dims, k.in, vg.get(), vh.get());
        };
        std::vector<double> g, h;
        derivs(p, g, &h);
        const double step = 1e-5;
        for (int32_t t = 0; t < n; ++t) {
            reference::problem up = p, down = p;
            up.X[t] += step;
            down.X[t] -= step;
            kernel_inputs ku = views_of(up), kd = views_of(down);
            const double fd =
                (genotypeCost(&ku.dims, ku.in) - genotypeCost(&kd.dims, kd.in)) / (2 * step);
            EXPECT_NEAR(g[t], fd, 1e-6 * (1 + std::fabs(fd))) << "gradient " << t;
            std::vector<double> gu, gd;
            derivs(up, gu, nullptr);
            derivs(down, gd, nullptr);
            for (int32_t r = 0; r < n; ++r) {
                const double fdh = (gu[r] - gd[r]) / (2 * step);
                EXPECT_NEAR(h[r + size_t(t) * n], fdh, 1e-6 * (1 + std::fabs(fdh)))
                    << "hessian " << r << "," << t;
                EXPECT_NEAR(h[r + size_t(t) * n], h[t + size_t(r) * n], 1e-12) << "symmetry";
            }
        }
    }
}

}  // namespace
