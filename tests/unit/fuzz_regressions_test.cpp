// Argument sets that the fuzz targets (fuzz/) found to crash a module, or
// to make it ask for memory its inputs do not back; each must now give its
// result, or its own error, leave nothing behind, and ask for no single
// block above 16 MB (a larger request is refused unserved, so a relapse
// fails here instead of filling the machine's memory).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/allocation_hook.h"
#include "tests/unit/module_calls.h"

namespace {

using namespace stand_in;
using module_calls::named_struct;

struct Regression {
    std::string what;
    Entry entry;
    int nlhs;
    std::vector<Array> in;
    std::vector<double> result;  // of the first output, when the call succeeds
    std::string identifier;     // when it fails
};

Array genotype_param(double nSnp, double nDim, double nP, double nM, double same) {
    return named_struct(
        {{"nSnp", nSnp}, {"nDim", nDim}, {"nPaternal", nP}, {"nMaternal", nM}, {"isSame", same}});
}

Array coef(mwSize nSnp, std::vector<double> b = {}) {
    if (b.empty()) b.assign(nSnp, 0.5);
    std::vector<std::pair<std::string, Array>> f;
    f.emplace_back("A", real(nSnp, 0));
    f.emplace_back("B", real(nSnp, 1, b));
    return structure(1, 1, std::move(f));
}

// Equal, or both NaN.
bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<Regression> regressions() {
    std::vector<Regression> r;
    auto add = [&](std::string what, Entry e, int nlhs, std::vector<Array> in,
                   std::vector<double> result, std::string id) {
        r.push_back(Regression{std::move(what), e, nlhs, std::move(in), std::move(result), std::move(id)});
    };
    {
        // nDim = 0 and no maternal candidate: X and W are empty whatever
        // nPaternal is, and a scratch entry per candidate (17 GB here) was
        // asked for before the SNP loop.
        std::vector<Array> in;
        in.push_back(real(0, 0));
        in.push_back(real(0, 1));
        in.push_back(coef(0));
        in.push_back(real(0, 0));
        in.push_back(genotype_param(0, 0, 2147483647, 0, 0));
        add("allele_cost, nDim 0, 2^31 - 1 candidates, no SNP", mex_allele_cost, 1, std::move(in),
            {0.0}, "");
    }
    // The same with SNPs, where the SNP loop then ran 2^31 times per SNP
    // (a fuzz timeout). Every term is 0 * L(B[i]), a marginal of no weights:
    // 0, or NaN where L is infinite (B = +Inf with genotype 0).
    struct unbacked {
        const char* what;
        double nP, nM;
        std::vector<double> genotype, b;
        double want;
    } sets[] = {
        {"paternal candidates only", 2147483647, 0, {0, 2, 1}, {0.5, -3, 7}, 0.0},
        {"maternal candidates only", 0, 2147483647, {2, 0}, {0.5, 1e300}, 0.0},
        {"L infinite", 2147483647, 0, {2, 0, 0}, {0.5, kInf, 0.5}, kNaN},
        {"L infinite, genotype 2 reads L(-q) = 0", 2147483647, 0, {2}, {kInf}, 0.0},
        {"few candidates, same rule", 3, 0, {0, 0}, {kInf, 0.5}, kNaN},
    };
    for (const auto& u : sets) {
        const mwSize nSnp = u.genotype.size();
        std::vector<Array> in;
        in.push_back(real(0, 0));
        in.push_back(row(u.genotype));
        in.push_back(coef(nSnp, u.b));
        in.push_back(real(0, nSnp));
        in.push_back(genotype_param(static_cast<double>(nSnp), 0, u.nP, u.nM, 0));
        add(std::string("allele_cost, nDim 0, ") + u.what, mex_allele_cost, 1, std::move(in),
            {u.want}, "");
    }
    return r;
}

TEST(FuzzRegressions, ResultOrOwnErrorAndNothingLeft) {
    const size_t kCap = size_t{16} << 20;
    for (const auto& c : regressions()) {
        SCOPED_TRACE(c.what);
        std::vector<const mxArray*> in;
        for (const auto& a : c.in) in.push_back(a.get());
        Outcome o = allocation_hook::call(c.entry, c.nlhs, in, allocation_hook::kNever, kCap);
        EXPECT_EQ(allocation_hook::g_state.oversized, 0)
            << "largest request " << allocation_hook::g_state.largest;
        EXPECT_TRUE(o.clean());
        if (c.identifier.empty()) {
            ASSERT_FALSE(o.failed) << o.identifier << ": " << o.message;
            EXPECT_TRUE(same_values(doubles(o[0]), c.result)) << doubles(o[0])[0];
        } else {
            EXPECT_TRUE(o.failed);
            EXPECT_EQ(o.identifier, c.identifier);
            EXPECT_TRUE(o.no_outputs());
        }
    }
}

}  // namespace
