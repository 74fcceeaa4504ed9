// Host inputs of allele_cost and allele_slope for the stand-in host tests:
// a problem as its five arrays, and the table of argument sets both modules
// refuse, with the message each must give.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/unit/allele_reference.h"
#include "tests/unit/module_entries.h"
#include "tests/unit/refusal_check.h"

namespace allele_inputs {

using stand_in::Array;

inline Array param(double nSnp, double nDim, double nP, double nM, double same) {
    std::vector<std::pair<std::string, Array>> f;
    f.emplace_back("nSnp", stand_in::scalar(nSnp));
    f.emplace_back("nDim", stand_in::scalar(nDim));
    f.emplace_back("nPaternal", stand_in::scalar(nP));
    f.emplace_back("nMaternal", stand_in::scalar(nM));
    f.emplace_back("isSame", stand_in::scalar(same));
    return stand_in::structure(1, 1, std::move(f));
}

inline Array coef(Array A, Array B) {
    std::vector<std::pair<std::string, Array>> f;
    f.emplace_back("A", std::move(A));
    f.emplace_back("B", std::move(B));
    return stand_in::structure(1, 1, std::move(f));
}

// The five inputs; any of them may be replaced before the call.
struct args {
    std::vector<Array> in;

    std::vector<const mxArray*> list() const { return refusal_check::list_of(in); }
    args with(size_t slot, Array a) const {
        args r = clone();
        r.in[slot] = std::move(a);
        return r;
    }
    args clone() const {
        args r;
        for (const auto& a : in) r.in.push_back(a ? stand_in::copy(a.get()) : Array());
        return r;
    }
};

inline args of(const reference::problem& p) {
    args a;
    a.in.push_back(stand_in::real(p.nDim, p.nCols(), p.X));
    a.in.push_back(stand_in::column(p.g));
    a.in.push_back(coef(stand_in::real(p.nSnp, p.nDim, p.A), stand_in::column(p.B)));
    a.in.push_back(stand_in::real(size_t(p.nP) * p.nM, p.nSnp, p.W));
    a.in.push_back(param(p.nSnp, p.nDim, p.nP, p.nM, p.same));
    return a;
}

// One SNP, one dimension, one candidate each side at 0: f = 1/2.
inline args one_snp(double genotype, bool same) {
    args a;
    a.in.push_back(same ? stand_in::real(1, 1, {0}) : stand_in::real(1, 2, {0, 0}));
    a.in.push_back(stand_in::scalar(genotype));
    a.in.push_back(coef(stand_in::scalar(1), stand_in::scalar(0)));
    a.in.push_back(stand_in::scalar(1));
    a.in.push_back(param(1, 1, 1, 1, same ? 1 : 0));
    return a;
}

// nSnp = 0, with nDim 2 and two candidates each side.
inline args no_snps() {
    args a;
    a.in.push_back(stand_in::real(2, 4));
    a.in.push_back(stand_in::real(0, 1));
    a.in.push_back(coef(stand_in::real(0, 2), stand_in::real(0, 1)));
    a.in.push_back(stand_in::real(4, 0));
    a.in.push_back(param(0, 2, 2, 2, 0));
    return a;
}

// No candidates at 3 SNPs of valid genotypes 0, 1, 2 (nDim 2).
inline args no_candidates() {
    args a;
    a.in.push_back(stand_in::real(0, 0));
    a.in.push_back(stand_in::column({0, 1, 2}));
    a.in.push_back(coef(stand_in::real(3, 2), stand_in::real(3, 1)));
    a.in.push_back(stand_in::real(0, 3));
    a.in.push_back(param(3, 2, 0, 0, 0));
    return a;
}

// Small valid problem: 3 SNPs, nDim 2, two paternal and two maternal.
inline reference::problem base() {
    std::mt19937_64 rng(5);
    reference::problem p = reference::random_problem(rng, 3, 2, 2, 2, 0, false);
    p.g = {0, 1, 2};
    return p;
}

struct refusal {
    std::string what;
    std::vector<Array> in;
    std::string message;
};

inline const char* kCount = "Wrong number of inputs, should be 5";
inline const char* kMissing = "Missing Fields in Param";
inline const char* kFeasible = "Input is not feasible";
inline const char* kGenotype = "Wrong genotype value";

inline std::vector<refusal> refusals() {
    using namespace stand_in;
    const reference::problem p = base();
    const args ok = of(p);
    std::vector<refusal> t;
    auto add = [&](std::string what, args a, const char* msg) {
        t.push_back({std::move(what), std::move(a.in), msg});
    };
    auto without = [&](const char* field) {
        std::vector<std::pair<std::string, Array>> f;
        for (const char* name : {"nSnp", "nDim", "nPaternal", "nMaternal", "isSame"})
            if (std::string(name) != field) f.emplace_back(name, scalar(2));
        return structure(1, 1, std::move(f));
    };
    auto param_with = [&](const char* field, Array value) {
        std::vector<std::pair<std::string, Array>> f;
        const double v[] = {3, 2, 2, 2, 0};
        int n = 0;
        for (const char* name : {"nSnp", "nDim", "nPaternal", "nMaternal", "isSame"}) {
            if (std::string(name) == field)
                f.emplace_back(name, value ? copy(value.get()) : Array());
            else f.emplace_back(name, scalar(v[n]));
            ++n;
        }
        return structure(1, 1, std::move(f));
    };

    // The refusal tables (tests/refusal_tables/allele.table) hold each
    // input count, every wrong class and empty at each input and Param
    // field, and NaN, Inf, -Inf, 0.5, -1, 2^31 and 1e300 there. What is left
    // here: the order of the checks, fields missing or unset, shapes that do
    // not match each other, and values the tables do not name.

    // Input count: first, whatever the inputs are.
    {
        args a;
        for (int t = 0; t < 4; ++t) a.in.push_back(cell(1, 1));
        add("four cells", std::move(a), kCount);
    }

    // Param: before any other input is looked at.
    for (const char* f : {"nSnp", "nDim", "nPaternal", "nMaternal", "isSame"})
        add(std::string("Param without ") + f, ok.with(4, without(f)), kMissing);
    add("Param field unset", ok.with(4, param_with("nDim", Array())), kMissing);
    add("missing field before a bad X", ok.with(0, cell(2, 2)).with(4, without("isSame")),
        kMissing);
    add("missing field before a bad coef", ok.with(2, scalar(1)).with(4, without("nSnp")),
        kMissing);

    // Param values that are not counts.
    add("nSnp -2^31-1", ok.with(4, param_with("nSnp", scalar(-2147483649.0))), kFeasible);

    // Classes of the data inputs.
    {
        // Right shapes, wrong classes: only the class can refuse these.
        const int32_t nCols = p.nCols();
        add("X single, right count", ok.with(0, of_class(mxSINGLE_CLASS, 2, nCols)), kFeasible);
        add("genotype complex, right count", ok.with(1, complex_real(3, 1)), kFeasible);
        add("W logical, right count", ok.with(3, of_class(mxLOGICAL_CLASS, 4, 3)), kFeasible);
    }
    {
        std::vector<std::pair<std::string, Array>> f;
        f.emplace_back("B", column(p.B));
        add("coef without A", ok.with(2, structure(1, 1, std::move(f))), kFeasible);
    }
    {
        std::vector<std::pair<std::string, Array>> f;
        f.emplace_back("A", real(3, 2, p.A));
        add("coef without B", ok.with(2, structure(1, 1, std::move(f))), kFeasible);
    }

    // Shapes, each condition on its own.
    add("isSame with nPaternal != nMaternal",
        ok.with(0, real(2, 2, p.X)).with(3, real(6, 3)).with(4, param(3, 2, 2, 3, 1)), kFeasible);
    add("X one element short", ok.with(0, real(1, 7)), kFeasible);
    add("X of isSame's size without it", ok.with(0, real(2, 2)), kFeasible);
    add("genotype of 2", ok.with(1, column({0, 1})), kFeasible);
    add("genotype 3x3", ok.with(1, real(3, 3)), kFeasible);
    add("A transposed", ok.with(2, coef(real(2, 3), column(p.B))), kFeasible);
    add("A with a row too many", ok.with(2, coef(real(4, 2), column(p.B))), kFeasible);
    add("B of 2", ok.with(2, coef(real(3, 2, p.A), column({1, 2}))), kFeasible);
    add("W as a true 2x2x3 array", ok.with(3, real_nd({2, 2, 3})), kFeasible);
    add("W transposed", ok.with(3, real(3, 4)), kFeasible);
    add("W of 2 SNPs", ok.with(3, real(4, 2)), kFeasible);

    // Counts whose 32-bit products would wrap into a match.
    {
        // nPaternal * nMaternal = 2^32: a 0 x 1 W, then read.
        args a;
        a.in.push_back(real(0, 0));
        a.in.push_back(column({1}));
        a.in.push_back(coef(real(1, 0), column({0})));
        a.in.push_back(real(0, 1));
        a.in.push_back(param(1, 0, 65536, 65536, 0));
        add("nPaternal * nMaternal wraps", std::move(a), kFeasible);
    }
    {
        // nDim * nPaternal = 2^32: an empty X, then read.
        args a;
        a.in.push_back(real(0, 0));
        a.in.push_back(column({0}));
        a.in.push_back(coef(real(1, 65536), column({0})));
        a.in.push_back(real(0, 1));
        a.in.push_back(param(1, 65536, 65536, 0, 0));
        add("nDim * nPaternal wraps", std::move(a), kFeasible);
    }

    // Negative candidate counts whose product is the number of weights,
    // nDim 0 emptying X: refused whatever W holds (1 x -1 on 1 weight is
    // a base call of the tables).
    {
        struct Counts {
            double nSnp, nP, nM, same, weights;
        } counts[] = {{1, -2, -3, 0, 6}, {2, -2, -2, 1, 4}, {0, -1, -1, 0, 1}};
        for (const Counts& c : counts) {
            const auto snps = static_cast<mwSize>(c.nSnp);
            const auto weights = static_cast<mwSize>(c.weights);
            args a;
            a.in.push_back(real(0, 0));
            a.in.push_back(real(snps, 1, std::vector<double>(snps, 1)));
            a.in.push_back(coef(real(snps, 0), real(snps, 1)));
            a.in.push_back(real(weights, snps, std::vector<double>(weights * snps, 0.5)));
            a.in.push_back(param(c.nSnp, 0, c.nP, c.nM, c.same));
            add("counts " + std::to_string(int(c.nP)) + " x " + std::to_string(int(c.nM)) +
                    " on " + std::to_string(int(c.weights)) + " weights",
                std::move(a), kFeasible);
        }
    }

    // Precedence among the later faults: infeasible before any genotype.
    add("bad genotype and a bad shape", ok.with(1, column({0, 9, 2})).with(3, real(4, 2)),
        kFeasible);

    // Genotype values.
    for (double v : {3.0, 1e10})
        add("genotype " + std::to_string(v), ok.with(1, column({0, 1, v})), kGenotype);
    add("bad genotype first", ok.with(1, column({5, 1, 2})), kGenotype);
    add("bad genotype, no candidates",
        ok.with(0, real(0, 0)).with(1, column({1, 3, 0})).with(3, real(0, 3)).with(
            4, param(3, 2, 0, 0, 0)),
        kGenotype);
    return t;
}

// Runs the table against a module: the message, an identifier of that
// module, and after each refusal nothing created, nothing leaked.
inline void expect_refusals(stand_in::Entry entry, const std::string& module, int nlhs) {
    for (auto& c : refusals()) {
        args a;
        a.in = std::move(c.in);
        refusal_check::expect_refusal(entry, nlhs, a.list(), module + ":", c.message, c.what);
    }
}

// One refusal of each kind carries the identifier of its reason.
inline void expect_identifiers(stand_in::Entry entry, const std::string& module, int nlhs) {
    const args ok = of(base());
    auto identifier = [&](const args& a) { return stand_in::call(entry, nlhs, a.list()).identifier; };
    args four = ok.clone();
    four.in.pop_back();
    EXPECT_EQ(identifier(four), module + ":wrongInputCount");
    EXPECT_EQ(identifier(ok.with(4, stand_in::scalar(1))), module + ":missingParamFields");
    EXPECT_EQ(identifier(ok.with(1, stand_in::real(2, 2))), module + ":notFeasible");
    EXPECT_EQ(identifier(ok.with(1, stand_in::column({0, 0, 4}))), module + ":wrongGenotype");
}

// Each host allocation of a call that makes nlhs results failing in turn:
// the call fails and leaves nothing.
inline void expect_host_allocation_failures(stand_in::Entry entry, const args& a, int nlhs) {
    for (long after = 0; after < nlhs; ++after) {
        stand_in::fail_host_allocation_after(after);
        stand_in::Outcome o = stand_in::call(entry, nlhs, a.list());
        stand_in::fail_host_allocation_after(-1);
        EXPECT_TRUE(o.failed) << after;
        EXPECT_TRUE(o.no_outputs()) << after;
        EXPECT_TRUE(o.clean()) << after;
    }
}

}  // namespace allele_inputs
