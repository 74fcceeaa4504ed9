// Calling the HMM modules through the stand-in host, and the table of
// argument refusals that both share (their prologue is one).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/hmm_test_support.h"
#include "tests/unit/module_entries.h"
#include "tests/unit/refusal_check.h"

namespace hmm_test {

using stand_in::Array;
using stand_in::Outcome;

struct Inputs {
    std::vector<Array> owned;
    std::vector<const mxArray*> list() const { return refusal_check::list_of(owned); }
};

// Inputs 1 to 5 of the model, then any extra inputs.
inline Inputs inputs_of(const Model& m, std::vector<Array> extra = {}) {
    Inputs in;
    in.owned.push_back(stand_in::real(m.n, m.T, m.em));
    in.owned.push_back(stand_in::real(m.n, mwSize(m.K) * m.n, m.st));
    in.owned.push_back(stand_in::real(m.T - 1, m.K, m.ev));
    in.owned.push_back(stand_in::scalar(m.n));
    in.owned.push_back(stand_in::scalar(m.T));
    for (auto& a : extra) in.owned.push_back(std::move(a));
    return in;
}

inline Outcome call_model(stand_in::Entry entry, const Model& m, int nlhs, bool log_mode) {
    std::vector<Array> extra;
    if (log_mode) extra.push_back(stand_in::scalar(1));
    Inputs in = inputs_of(m, std::move(extra));
    return stand_in::call(entry, nlhs, in.list());
}

struct Refusal {
    std::string what;
    Inputs in;
    int nlhs;
    std::string message;
    std::string reason;
};

// Every refusal of the prologue, for a module that returns max_out outputs.
inline std::vector<Refusal> prologue_refusals(int max_out) {
    using namespace stand_in;
    const std::string few = "Too few input parameters, at least 5.";
    const std::string many = "Too many output parameters";
    const std::string mismatch = "Input parameter dimension mismatch.";
    const std::string notDouble = "Inputs 1 to 3 must be real double matrices";
    const std::string range = "Inputs 4 to 6 must lie in the signed 32-bit range";
    Model good = sized(2, 3, 2);
    for (double& x : good.em) x = 0.5;
    for (double& x : good.ev) x = 0.5;
    std::vector<Refusal> r;
    auto add = [&](std::string what, Inputs in, int nlhs, std::string msg, std::string reason) {
        r.push_back({std::move(what), std::move(in), nlhs, std::move(msg), std::move(reason)});
    };
    auto replaced = [&](int at, Array a) {
        Inputs in = inputs_of(good);
        in.owned[at] = std::move(a);
        return in;
    };
    auto with_extra = [&](Array a) {
        std::vector<Array> v;
        v.push_back(std::move(a));
        return inputs_of(good, std::move(v));
    };
    auto first = [&](int k) {
        Inputs in = inputs_of(good);
        in.owned.resize(k);
        return in;
    };

    // The refusal tables (tests/refusal_tables/hmm.table) hold each input
    // and output count, every wrong class and empty at inputs 1 to 6, and
    // NaN, Inf, -Inf, 0.5, -1, 2^31 and 1e300 as counts. What is left here:
    // the order of the checks, shapes that do not match each other, counts
    // that truncate to another count, and values the tables do not name.
    // The input count is looked at before the output count.
    add("4 inputs, too many outputs", first(4), max_out + 1, few, "tooFewInputs");
    add("too many outputs, bad shapes", replaced(0, real(3, 3)), max_out + 1, many,
        "tooManyOutputs");

    add("n x 3n structure", replaced(1, real(2, 6)), 1, mismatch, "dimensionMismatch");
    add("3 event columns", replaced(2, real(2, 3)), 1, mismatch, "dimensionMismatch");
    add("T event rows", replaced(2, real(3, 2)), 1, mismatch, "dimensionMismatch");
    add("emission rows", replaced(0, real(3, 3)), 1, mismatch, "dimensionMismatch");
    add("emission columns", replaced(0, real(2, 4)), 1, mismatch, "dimensionMismatch");
    add("n = 3.9 is 3", replaced(3, scalar(3.9)), 1, mismatch, "dimensionMismatch");
    add("T = 0", replaced(4, scalar(0)), 1, mismatch, "dimensionMismatch");
    add("T = -0.5 is 0", replaced(4, scalar(-0.5)), 1, mismatch, "dimensionMismatch");

    for (int at = 3; at < 6; ++at) {
        auto put = [&](Array a) { return at < 5 ? replaced(at, std::move(a)) : with_extra(std::move(a)); };
        add("input " + std::to_string(at + 1) + " -2^31-1", put(scalar(-2147483649.0)), 1, range,
            "outOfRange");
    }
    // A class refusal of inputs 1 to 3 comes before the scalars are read.
    {
        Inputs in = replaced(0, of_class(mxINT32_CLASS, 2, 3));
        in.owned[3] = text("x");
        add("class before scalars", std::move(in), 1, notDouble, "notRealDouble");
    }
    return r;
}

// Runs the table against a module: the message and identifier, and after
// each refusal nothing created, nothing leaked.
inline void expect_refusals(stand_in::Entry entry, const std::string& module, int max_out) {
    for (auto& c : prologue_refusals(max_out)) {
        refusal_check::expect_refusal(entry, c.nlhs, c.in.list(), module + ":" + c.reason, c.message, c.what);
    }
}

// Each host allocation of a call that makes nlhs results failing in turn:
// the call fails and leaves nothing.
inline void expect_host_allocation_failures(stand_in::Entry entry, const Model& m, int nlhs) {
    for (long after = 0; after < nlhs; ++after) {
        Inputs in = inputs_of(m);
        stand_in::fail_host_allocation_after(after);
        Outcome o = stand_in::call(entry, nlhs, in.list());
        stand_in::fail_host_allocation_after(-1);
        EXPECT_TRUE(o.failed) << after;
        EXPECT_TRUE(o.no_outputs()) << after;
        EXPECT_TRUE(o.clean()) << after;
    }
}

}  // namespace hmm_test
