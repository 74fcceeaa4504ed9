// allele_cost through the stand-in host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "tests/unit/allele_inputs.h"
#include "tests/unit/allele_reference.h"
#include "tests/unit/module_entries.h"

namespace {

using namespace stand_in;
using allele_inputs::args;
using allele_inputs::one_snp;
using allele_inputs::param;

Outcome cost(const args& a, int nlhs = 1) { return call(mex_allele_cost, nlhs, a.list()); }

double value(const Outcome& o) {
    EXPECT_FALSE(o.failed) << o.message;
    if (o.failed || !o[0]) return NAN;
    EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{1, 1}));
    EXPECT_TRUE(o.clean());
    return doubles(o[0])[0];
}

TEST(AlleleCost, WorkedExamples) {
    const double ln2 = std::log(2.0);
    for (bool same : {false, true}) {
        EXPECT_EQ(value(cost(one_snp(0, same))), 2 * ln2);
        EXPECT_EQ(value(cost(one_snp(2, same))), 2 * ln2);
        EXPECT_EQ(value(cost(one_snp(1, same))), ln2);
    }
    // The result is made whatever number of outputs was asked for.
    Outcome none = cost(one_snp(0, false), 0);
    EXPECT_EQ(value(none), 2 * ln2);
}

TEST(AlleleCost, MatchesThePlainOrderThroughTheHost) {
    std::mt19937_64 rng(21);
    for (int rep = 0; rep < 40; ++rep) {
        const int32_t nP = 1 + rep % 3, nM = rep % 4, same = (rep % 5 == 0) ? 1 : 0;
        reference::problem p = reference::random_problem(rng, 25, 1 + rep % 3, nP,
                                                         same ? nP : nM, same, rep % 2 == 1);
        const double want = reference::cost(p);
        const double got = value(cost(allele_inputs::of(p)));
        if (std::isnan(want)) EXPECT_TRUE(std::isnan(got));
        else EXPECT_EQ(got, want) << rep;
    }
}

TEST(AlleleCost, TruncationOfGenotypesAndParam) {
    reference::problem p = allele_inputs::base();
    const args plain = allele_inputs::of(p);
    const double want = value(cost(plain));
    // 1.9, -0.5 and 2.7 count as 1, 0 and 2; -0.5 is SNP 0's 0.
    p.g = {-0.5, 1.9, 2.7};
    EXPECT_EQ(value(cost(allele_inputs::of(p))), want);
    // Param values 3.7, 2.9, 2.5, 2.99 and isSame 0.5 read as 3, 2, 2, 2, 0;
    // other numeric classes and logical read as their values.
    EXPECT_EQ(value(cost(plain.with(4, param(3.7, 2.9, 2.5, 2.99, 0.5)))), want);
    Array n = of_class(mxINT32_CLASS, 1, 1);
    *static_cast<int32_t*>(mxGetData(n.get())) = 3;
    std::vector<std::pair<std::string, Array>> f;
    f.emplace_back("nSnp", std::move(n));
    f.emplace_back("nDim", scalar(2));
    f.emplace_back("nPaternal", row({2, 99}));  // first element only
    f.emplace_back("nMaternal", scalar(2));
    f.emplace_back("isSame", of_class(mxLOGICAL_CLASS, 1, 1));
    EXPECT_EQ(value(cost(plain.with(4, structure(1, 1, std::move(f))))), want);
}

TEST(AlleleCost, ShapeRules) {
    reference::problem p = allele_inputs::base();
    const args plain = allele_inputs::of(p);
    const double want = value(cost(plain));
    // Only X's element count is checked: any shape holding the same elements
    // in storage order is the same X (X transposed among them).
    EXPECT_EQ(value(cost(plain.with(0, real(4, 2, p.X)))), want);
    EXPECT_EQ(value(cost(plain.with(0, real(1, 8, p.X)))), want);
    EXPECT_EQ(value(cost(plain.with(1, row(p.g)))), want);
    EXPECT_EQ(value(cost(plain.with(2, allele_inputs::coef(real(3, 2, p.A), row(p.B))))), want);
    // A 3-D W with nMaternal = 1 has the rows of its reshaped form.
    reference::problem q = p;
    q.nM = 1;
    q.X.resize(6);
    q.W.resize(6);
    const double want1 = reference::cost(q);
    args a = allele_inputs::of(q);
    EXPECT_EQ(value(cost(a.with(3, real_nd({2, 1, 3}, q.W)))), want1);
    // A struct coef or Param with more elements: element 0 is read.
    std::vector<std::pair<std::string, Array>> f;
    f.emplace_back("A", real(3, 2, p.A));
    f.emplace_back("B", column(p.B));
    EXPECT_EQ(value(cost(plain.with(2, structure(1, 3, std::move(f))))), want);
}

TEST(AlleleCost, EmptyCases) {
    // nSnp = 0.
    args none;
    none.in.push_back(real(2, 4));
    none.in.push_back(real(0, 1));
    none.in.push_back(allele_inputs::coef(real(0, 2), real(0, 1)));
    none.in.push_back(real(4, 0));
    none.in.push_back(param(0, 2, 2, 2, 0));
    EXPECT_EQ(value(cost(none)), 0.0);
    // No candidates: 0 for any valid genotypes.
    args empty;
    empty.in.push_back(real(0, 0));
    empty.in.push_back(column({0, 1, 2}));
    empty.in.push_back(allele_inputs::coef(real(3, 2), real(3, 1)));
    empty.in.push_back(real(0, 3));
    empty.in.push_back(param(3, 2, 0, 0, 0));
    const double zero = value(cost(empty));
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));
}

TEST(AlleleCost, IsSameReadsThePaternalColumns) {
    std::mt19937_64 rng(22);
    for (bool wild : {false, true}) {
        reference::problem p = reference::random_problem(rng, 30, 2, 3, 3, 1, wild);
        reference::problem q = p;
        q.same = 0;
        q.X.insert(q.X.end(), p.X.begin(), p.X.end());
        const double a = value(cost(allele_inputs::of(p)));
        const double b = value(cost(allele_inputs::of(q)));
        if (std::isnan(b)) EXPECT_TRUE(std::isnan(a));
        else EXPECT_EQ(a, b);
    }
}

TEST(AlleleCost, RefusalsLeaveNothing) {
    allele_inputs::expect_refusals(mex_allele_cost, "allele_cost", 1);
}

TEST(AlleleCost, Identifiers) { allele_inputs::expect_identifiers(mex_allele_cost, "allele_cost", 1); }

TEST(AlleleCost, HostAllocationFailureLeavesNothing) {
    allele_inputs::expect_host_allocation_failures(mex_allele_cost,
                                                   allele_inputs::of(allele_inputs::base()), 1);
}

}  // namespace
