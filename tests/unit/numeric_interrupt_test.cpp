// A pending user interrupt ends the long numeric calls cleanly: the call
// fails with "<module>:interrupted", fills no output and leaves nothing;
// a short call never looks, and the next call runs as before.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/unit/allele_inputs.h"
#include "tests/unit/hmm_module_support.h"
#include "tests/unit/module_entries.h"
#include "tests/unit/refusal_check.h"

namespace {

struct long_call {
    const char* module;
    stand_in::Entry entry;
    int nlhs;
    std::vector<stand_in::Array> in;

};

// Each call does at least two polling periods of work (about 4M units each:
// n*n per HMM step, the candidate and pair terms per SNP).
std::vector<long_call> long_calls() {
    std::mt19937_64 rng(77);
    std::vector<long_call> calls;
    const hmm_test::Model m = hmm_test::random_model(rng, 64, 2500, 2);
    for (auto [name, entry, nlhs] : {std::tuple{"hmm_smooth", &mex_hmm_smooth, 4},
                                     std::tuple{"hmm_decode", &mex_hmm_decode, 2}}) {
        hmm_test::Inputs in = hmm_test::inputs_of(m);
        calls.push_back({name, entry, nlhs, std::move(in.owned)});
    }
    // The Hessian's blocks make each SNP of allele_slope far longer.
    const reference::problem many = reference::random_problem(rng, 35000, 30, 4, 4, 0, false);
    const reference::problem few = reference::random_problem(rng, 2000, 30, 4, 4, 0, false);
    calls.push_back({"allele_cost", &mex_allele_cost, 1, allele_inputs::of(many).in});
    calls.push_back({"allele_slope", &mex_allele_slope, 2, allele_inputs::of(few).in});
    return calls;
}

TEST(NumericInterrupt, LongCallsEndCleanly) {
    for (const long_call& c : long_calls()) {
        // From the first look on, and from a later one: mid-pass.
        for (long long polls : {0, 1}) {
            stand_in::interrupt_after(polls);
            refusal_check::expect_refusal(c.entry, c.nlhs, refusal_check::list_of(c.in),
                                          std::string(c.module) + ":interrupted",
                                          "Interrupted by the user",
                                          std::string(c.module) + " " + std::to_string(polls));
        }
        // Disarmed after the call: the same call runs to its end.
        stand_in::Outcome o = stand_in::call(c.entry, c.nlhs, refusal_check::list_of(c.in));
        EXPECT_FALSE(o.failed) << c.module << " " << o.message;
        EXPECT_TRUE(o.clean()) << c.module;
    }
}

TEST(NumericInterrupt, ShortCallsNeverLook) {
    std::mt19937_64 rng(78);
    const hmm_test::Model m = hmm_test::random_model(rng, 4, 6, 2);
    const reference::problem p = reference::random_problem(rng, 5, 2, 2, 2, 0, false);
    struct Case {
        stand_in::Entry entry;
        int nlhs;
        std::vector<stand_in::Array> in;
    };
    std::vector<Case> cases;
    cases.push_back({mex_hmm_smooth, 4, hmm_test::inputs_of(m).owned});
    cases.push_back({mex_hmm_decode, 2, hmm_test::inputs_of(m).owned});
    cases.push_back({mex_allele_cost, 1, allele_inputs::of(p).in});
    cases.push_back({mex_allele_slope, 2, allele_inputs::of(p).in});
    for (const Case& c : cases) {
        std::vector<const mxArray*> in;
        for (const auto& a : c.in) in.push_back(a.get());
        stand_in::interrupt_after(0);
        stand_in::Outcome o = stand_in::call(c.entry, c.nlhs, in);
        EXPECT_FALSE(o.failed) << o.message;
    }
}

}  // namespace
