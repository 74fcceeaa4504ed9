// lse_combine through the stand-in host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/log_domain.h"
#include "tests/unit/module_entries.h"

namespace {

using namespace snp;

using namespace stand_in;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kRealMax = std::numeric_limits<double>::max();

Outcome lse(std::vector<const mxArray*> in, int nlhs = 1) {
    return call(mex_lse_combine, nlhs, in);
}

TEST(LseCombine, OneInputFolds) {
    struct Case {
        std::vector<mwSize> dims;
        std::vector<double> x;
        double want;
    } cases[] = {
        {{1, 2}, {0, 0}, 0.6931471805599453},
        {{1, 1}, {-3.25}, -3.25},
        {{0, 0}, {}, -kRealMax},
        {{1, 0}, {}, -kRealMax},
        {{1, 3}, {-kInf, -kInf, -kInf}, -kRealMax},
        {{3, 1}, {0, 0, 0}, logsum_xy(logsum_xy(0, 0), 0)},
        {{1, 3, 4}, std::vector<double>(12, 1.0), logsum_array(std::vector<double>(12, 1.0).data(), 12)},
    };
    for (const auto& c : cases) {
        Array x = real_nd(c.dims, c.x);
        Outcome o = lse({x.get()});
        ASSERT_FALSE(o.failed) << o.message;
        EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{1, 1}));
        EXPECT_EQ(doubles(o[0])[0], c.want);
        EXPECT_TRUE(o.clean());
    }
}

TEST(LseCombine, TwoInputForms) {
    Array x = real(2, 3, {1, 2, 3, 4, 5, 6});
    Outcome same = lse({x.get(), scalar(-kInf).get()});
    ASSERT_FALSE(same.failed);
    EXPECT_EQ(doubles(same[0]), doubles(x.get()));

    Array y = real(2, 3, {0, 0, -1, 7, -kInf, 6});
    Outcome pair = lse({x.get(), y.get()});
    ASSERT_FALSE(pair.failed);
    std::vector<double> xs = doubles(x.get()), ys = doubles(y.get()), got = doubles(pair[0]);
    for (size_t t = 0; t < 6; ++t) EXPECT_EQ(got[t], logsum_xy(xs[t], ys[t]));

    // 1x1 X with a larger Y is refused; the reverse is the scalar form.
    Array big = real(2, 2, {0, 1, 2, 3});
    Outcome scalar_y = lse({big.get(), scalar(0.5).get()});
    ASSERT_FALSE(scalar_y.failed);
    std::vector<double> b = doubles(big.get()), g = doubles(scalar_y[0]);
    for (size_t t = 0; t < 4; ++t) EXPECT_EQ(g[t], logsum_xy(b[t], 0.5));

    // N-d X: the result is M x (product of trailing extents).
    Array x3 = real_nd({2, 3, 4}, std::vector<double>(24, 0.0));
    Outcome nd = lse({x3.get(), x3.get()});
    ASSERT_FALSE(nd.failed);
    EXPECT_EQ(dims(nd[0]), (std::vector<mwSize>{2, 12}));
    EXPECT_EQ(doubles(nd[0])[23], std::log(2.0));

    // Empty shapes carry through.
    Array e = real(0, 3);
    Outcome empty_pair = lse({e.get(), e.get()});
    EXPECT_EQ(dims(empty_pair[0]), (std::vector<mwSize>{0, 3}));
    Outcome empty_scalar = lse({e.get(), scalar(1).get()});
    EXPECT_EQ(dims(empty_scalar[0]), (std::vector<mwSize>{0, 3}));

    // nlhs is not consulted.
    Outcome zero_out = lse({x.get(), x.get()}, 0);
    EXPECT_TRUE(zero_out[0] != nullptr);
}

TEST(LseCombine, NoInputOrThreeReturnsNothing) {
    Array x = scalar(1);
    for (auto in : {std::vector<const mxArray*>{},
                    std::vector<const mxArray*>{x.get(), x.get(), x.get()}}) {
        Outcome o = lse(in);
        EXPECT_FALSE(o.failed);
        EXPECT_TRUE(o.no_outputs());
        EXPECT_TRUE(o.clean());
    }
}

TEST(LseCombine, RefusalsCreateNothing) {
    struct Case {
        const char* what;
        std::vector<Array> in;
        const char* message;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, std::vector<Array> in, const char* msg) {
        cases.push_back({what, std::move(in), msg});
    };
    const char* notArray = "X is not an array\n";
    const char* notFeasible = "The inputs are not feasible\n";
    const char* notDouble = "Inputs must be real double arrays\n";
    {
        std::vector<Array> v; v.push_back(real(2, 2)); add("2x2", std::move(v), notArray);
    }
    {
        std::vector<Array> v; v.push_back(real_nd({2, 1, 3})); add("2x1x3", std::move(v), notArray);
    }
    {
        std::vector<Array> v; v.push_back(real(2, 3)); v.push_back(real(3, 2));
        add("2x3 vs 3x2", std::move(v), notFeasible);
    }
    {
        std::vector<Array> v; v.push_back(scalar(1)); v.push_back(real(2, 2));
        add("scalar X", std::move(v), notFeasible);
    }
    {
        std::vector<Array> v; v.push_back(real(1, 6)); v.push_back(real(2, 3));
        add("same count", std::move(v), notFeasible);
    }
    const mxClassID wrong[] = {mxINT32_CLASS, mxSINGLE_CLASS, mxLOGICAL_CLASS, mxCHAR_CLASS,
                               mxUINT8_CLASS};
    for (mxClassID c : wrong) {
        std::vector<Array> one; one.push_back(of_class(c, 1, 3));
        add("class, one input", std::move(one), notDouble);
        std::vector<Array> two; two.push_back(real(1, 3)); two.push_back(of_class(c, 1, 1));
        add("class, second input", std::move(two), notDouble);
    }
    {
        std::vector<Array> v; v.push_back(complex_real(1, 2)); add("complex", std::move(v), notDouble);
    }
    {
        std::vector<Array> v; v.push_back(sparse(1, 2)); add("sparse", std::move(v), notDouble);
    }
    {
        std::vector<Array> v; v.push_back(cell(1, 2)); add("cell", std::move(v), notDouble);
    }
    {
        std::vector<Array> v; v.push_back(real(2, 2)); v.push_back(structure(1, 1));
        add("struct second", std::move(v), notDouble);
    }
    for (auto& c : cases) {
        std::vector<const mxArray*> in;
        for (auto& a : c.in) in.push_back(a.get());
        long before = live_arrays();
        Outcome o = lse(in);
        EXPECT_TRUE(o.failed) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
        EXPECT_EQ(o.identifier.rfind("lse_combine:", 0), 0u) << o.identifier;
        EXPECT_TRUE(o.no_outputs()) << c.what;
        EXPECT_TRUE(o.clean()) << c.what;
        EXPECT_EQ(live_arrays(), before) << c.what;
    }
}

TEST(LseCombine, HostAllocationFailureLeavesNothing) {
    Array x = real(2, 3);
    fail_host_allocation_after(0);
    Outcome o = lse({x.get(), x.get()});
    fail_host_allocation_after(-1);
    EXPECT_TRUE(o.failed);
    EXPECT_TRUE(o.no_outputs());
    EXPECT_TRUE(o.clean());
}

}  // namespace
