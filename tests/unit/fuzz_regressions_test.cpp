// Argument sets that the fuzz targets (fuzz/) found to crash a module, or
// to make it ask for memory its inputs do not back; each must now give its
// result, or its own error, leave nothing behind, and ask for no single
// block above 16 MB (a larger request is refused unserved, so a relapse
// fails here instead of filling the machine's memory).
#include <gtest/gtest.h>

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

Array coef(mwSize nSnp) {
    std::vector<std::pair<std::string, Array>> f;
    f.emplace_back("A", real(nSnp, 0));
    f.emplace_back("B", real(nSnp, 1, std::vector<double>(nSnp, 0.5)));
    return structure(1, 1, std::move(f));
}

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
    {
        // The same with SNPs: every marginal is a sum of no weights.
        std::vector<Array> in;
        in.push_back(real(0, 0));
        in.push_back(row({0, 2, 1}));
        in.push_back(coef(3));
        in.push_back(real(0, 3));
        in.push_back(genotype_param(3, 0, 1 << 20, 0, 0));
        add("allele_cost, nDim 0, 2^20 paternal candidates only", mex_allele_cost, 1,
            std::move(in), {0.0}, "");
    }
    {
        std::vector<Array> in;
        in.push_back(real(0, 0));
        in.push_back(row({2, 0}));
        in.push_back(coef(2));
        in.push_back(real(0, 2));
        in.push_back(genotype_param(2, 0, 0, 1 << 20, 0));
        add("allele_cost, nDim 0, 2^20 maternal candidates only", mex_allele_cost, 1,
            std::move(in), {0.0}, "");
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
            EXPECT_EQ(doubles(o[0]), c.result);
        } else {
            EXPECT_TRUE(o.failed);
            EXPECT_EQ(o.identifier, c.identifier);
            EXPECT_TRUE(o.no_outputs());
        }
    }
}

}  // namespace
