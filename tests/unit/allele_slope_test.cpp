// allele_slope through the stand-in host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "tests/unit/allele_inputs.h"
#include "tests/unit/allele_reference.h"
#include "tests/unit/bit_compare.h"
#include "tests/unit/module_entries.h"

namespace {

using namespace stand_in;
using allele_inputs::args;
using allele_inputs::one_snp;
using allele_inputs::param;
using bit_compare::same_bits;

Outcome slope(const args& a, int nlhs = 2) { return call(mex_allele_slope, nlhs, a.list()); }

struct result {
    std::vector<double> g, h;
};

result values(const Outcome& o, mwSize n) {
    EXPECT_FALSE(o.failed) << o.message;
    EXPECT_TRUE(o.clean());
    if (o.failed) return {};
    EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{n, 1}));
    EXPECT_EQ(dims(o[1]), (std::vector<mwSize>{n, n}));
    return {doubles(o[0]), doubles(o[1])};
}

TEST(AlleleSlope, WorkedExamples) {
    for (bool same : {false, true}) {
        result two = values(slope(one_snp(2, same)), 2);
        EXPECT_EQ(two.g, (std::vector<double>{-0.5, -0.5}));
        EXPECT_EQ(two.h, (std::vector<double>{0.25, 0, 0, 0.25}));
        result zero = values(slope(one_snp(0, same)), 2);
        EXPECT_EQ(zero.g, (std::vector<double>{0.5, 0.5}));
        EXPECT_EQ(zero.h, (std::vector<double>{0.25, 0, 0, 0.25}));
        // Heterozygous: h = 1/2 and 1 - 2f = 0; the cross entries are
        // 2 w (1/4)(1/4) / (1/2) = 1/4 up to the last bit.
        result one = values(slope(one_snp(1, same)), 2);
        EXPECT_EQ(one.g, (std::vector<double>{0, 0}));
        EXPECT_EQ(one.h[0], 0.0);
        EXPECT_EQ(one.h[3], 0.0);
        EXPECT_NEAR(one.h[1], 0.25, 1e-16);
        EXPECT_EQ(one.h[1], one.h[2]);
    }
}

TEST(AlleleSlope, MatchesThePlainOrderThroughTheHost) {
    std::mt19937_64 rng(31);
    for (int rep = 0; rep < 40; ++rep) {
        const int32_t nP = rep % 3, nM = rep % 4, same = (rep % 5 == 0) ? 1 : 0;
        reference::problem p = reference::random_problem(rng, 25, 1 + rep % 3, nP,
                                                         same ? nP : nM, same, rep % 2 == 1);
        const reference::derivatives want = reference::slope(p);
        result got = values(slope(allele_inputs::of(p)), p.n());
        EXPECT_TRUE(same_bits(got.g, want.gradient)) << rep;
        EXPECT_TRUE(same_bits(got.h, want.hessian)) << rep;
    }
}

TEST(AlleleSlope, OneOutputGivesTheSameGradientAndNoHessian) {
    std::mt19937_64 rng(32);
    reference::problem p = reference::random_problem(rng, 30, 2, 3, 2, 0, false);
    const args a = allele_inputs::of(p);
    result both = values(slope(a), p.n());
    for (int nlhs : {0, 1}) {
        Outcome o = slope(a, nlhs);
        ASSERT_FALSE(o.failed);
        EXPECT_TRUE(o.clean());
        EXPECT_EQ(o.out.size(), 1u);
        EXPECT_TRUE(same_bits(doubles(o[0]), both.g));
    }
}

TEST(AlleleSlope, TruncationAndShapes) {
    reference::problem p = allele_inputs::base();
    const args plain = allele_inputs::of(p);
    result want = values(slope(plain), p.n());
    p.g = {-0.5, 1.9, 2.7};
    const args truncated = allele_inputs::of(p);
    result t = values(slope(truncated), p.n());
    EXPECT_EQ(t.g, want.g);
    EXPECT_EQ(t.h, want.h);
    for (const args& a : {plain.with(4, param(3.7, 2.9, 2.5, 2.99, 0.5)),
                          plain.with(0, real(4, 2, p.X)), plain.with(1, row({0, 1, 2})),
                          plain.with(2, allele_inputs::coef(real(3, 2, p.A), row(p.B)))}) {
        result r = values(slope(a), p.n());
        EXPECT_EQ(r.g, want.g);
        EXPECT_EQ(r.h, want.h);
    }
}

TEST(AlleleSlope, EmptyCases) {
    // nSnp = 0: zero results of the full size.
    args none;
    none.in.push_back(real(2, 4));
    none.in.push_back(real(0, 1));
    none.in.push_back(allele_inputs::coef(real(0, 2), real(0, 1)));
    none.in.push_back(real(4, 0));
    none.in.push_back(param(0, 2, 2, 2, 0));
    result z = values(slope(none), 8);
    EXPECT_EQ(z.g, std::vector<double>(8, 0.0));
    EXPECT_EQ(z.h, std::vector<double>(64, 0.0));
    // No candidates, and nDim = 0: 0 x 1 and 0 x 0.
    args empty;
    empty.in.push_back(real(0, 0));
    empty.in.push_back(column({0, 1, 2}));
    empty.in.push_back(allele_inputs::coef(real(3, 2), real(3, 1)));
    empty.in.push_back(real(0, 3));
    empty.in.push_back(param(3, 2, 0, 0, 0));
    values(slope(empty), 0);
    args flat = empty.with(2, allele_inputs::coef(real(3, 0), real(3, 1)))
                    .with(3, real(4, 3))
                    .with(4, param(3, 0, 2, 2, 0));
    values(slope(flat), 0);
}

TEST(AlleleSlope, NoMaternalCandidatesAndZeroWeights) {
    std::mt19937_64 rng(33);
    // nMaternal = 0: heterozygous SNPs add nothing.
    reference::problem p = reference::random_problem(rng, 20, 2, 3, 0, 0, false);
    for (double& g : p.g) g = 1;
    result r = values(slope(allele_inputs::of(p)), p.n());
    EXPECT_EQ(r.g, std::vector<double>(p.n(), 0.0));
    EXPECT_EQ(r.h, std::vector<double>(size_t(p.n()) * p.n(), 0.0));
    // A heterozygous SNP whose weights are all 0 adds nothing anywhere.
    reference::problem q = reference::random_problem(rng, 20, 2, 2, 2, 0, false);
    reference::problem q0 = q;
    q0.nSnp = 19;
    q0.g.pop_back();
    q0.A.clear();
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 19; ++i) q0.A.push_back(q.A[i + d * 20]);
    q0.B.pop_back();
    q0.W.resize(4 * 19);
    q.g[19] = 1;
    for (int t = 0; t < 4; ++t) q.W[4 * 19 + t] = 0;
    result with_zero = values(slope(allele_inputs::of(q)), q.n());
    result without = values(slope(allele_inputs::of(q0)), q.n());
    EXPECT_EQ(with_zero.g, without.g);
    EXPECT_EQ(with_zero.h, without.h);
}

TEST(AlleleSlope, IsSameKeepsSeparateSlots) {
    std::mt19937_64 rng(34);
    reference::problem p = reference::random_problem(rng, 30, 2, 3, 3, 1, false);
    reference::problem q = p;
    q.same = 0;
    q.X.insert(q.X.end(), p.X.begin(), p.X.end());
    result a = values(slope(allele_inputs::of(p)), p.n());
    result b = values(slope(allele_inputs::of(q)), q.n());
    EXPECT_EQ(a.g, b.g);
    EXPECT_EQ(a.h, b.h);
}

TEST(AlleleSlope, RefusalsLeaveNothing) {
    allele_inputs::expect_refusals(mex_allele_slope, "allele_slope", 2);
}

TEST(AlleleSlope, HessianBeyond32BitOffsetsIsRefused) {
    // N = 46341: N * N does not fit; the objective itself is fine.
    auto set = [](double nM) {
        args a;
        const size_t n = size_t(23170 + nM);
        a.in.push_back(real(1, n));
        a.in.push_back(real(0, 1));
        a.in.push_back(allele_inputs::coef(real(0, 1), real(0, 1)));
        a.in.push_back(real(size_t(23170) * size_t(nM), 0));
        a.in.push_back(param(0, 1, 23170, nM, 0));
        return a;
    };
    Outcome o = slope(set(23171));
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.message, "Input is not feasible");
    EXPECT_TRUE(o.clean());
    Outcome c = call(mex_allele_cost, 1, set(23171).list());
    EXPECT_FALSE(c.failed);
    // One output at N = 46340 would be fine but needs no Hessian: stay small.
    Outcome g = slope(set(23170), 1);
    EXPECT_FALSE(g.failed) << g.message;
    EXPECT_EQ(dims(g[0]), (std::vector<mwSize>{46340, 1}));
}

TEST(AlleleSlope, Identifiers) { allele_inputs::expect_identifiers(mex_allele_slope, "allele_slope", 2); }

TEST(AlleleSlope, HostAllocationFailureLeavesNothing) {
    allele_inputs::expect_host_allocation_failures(mex_allele_slope,
                                                   allele_inputs::of(allele_inputs::base()), 2);
}

}  // namespace
