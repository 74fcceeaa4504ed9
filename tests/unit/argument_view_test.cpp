// The MEX host's argument view as a contract sees it, through small fake
// contracts run by the real entry path: warnings (identifier, text as
// data, shown only after a successful call, never leaking when the host
// turns them into errors), fields and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/inputs.h"
#include "mex/entry.h"
#include "mex/stand_in/harness.h"

namespace {

using namespace stand_in;
using snp::failure;

constexpr snp::failure_text kFakeFailures[] = {
    {failure::not_char, "notChar", "not a char\n"},
    {failure::name_nul, "nul", "has a NUL\n"},
    {failure::not_feasible, "notFeasible", "late failure"},
};

// Warns twice (one text that would misbehave as a format), then fails
// when its first input is the double 1.
struct warns_then_maybe_fails {
    static constexpr const char* name = "fake";
    static constexpr const auto& failures = kFakeFailures;
    template <class View>
    static void run(View& v) {
        std::vector<double> scratch(100);  // alive when the call ends
        v.warn("first", "3 tokens read as 0; first at line 2, column 1");
        v.warn("second", "%s%n %d");
        *v.create_doubles(0, 1, 1) = 7;
        double x = 0;
        if (v.inputs() > 0 && v.number(0, &x) && x == 1) snp::raise(failure::not_feasible);
    }
};

// Reads a text input and the field "a" of a struct input, reporting what
// the view gave.
struct reads_text_and_field {
    static constexpr const char* name = "fake";
    static constexpr const auto& failures = kFakeFailures;
    template <class View>
    static void run(View& v) {
        const std::string s = snp::calls::text_input(v, 0, failure::not_char, failure::name_nul);
        double* out = v.create_doubles(0, 1, 3);
        out[0] = static_cast<double>(s.size());
        out[1] = v.is_record(1) ? 1 : 0;
        const snp::calls::arg a = v.is_record(1) ? v.field(1, "a") : snp::calls::kNoArg;
        double value = -1;
        out[2] = a != snp::calls::kNoArg && v.number(a, &value) ? value : -1;
    }
};

template <class Call>
void entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    snp::mex::run_call<Call>(nlhs, plhs, nrhs, prhs);
}

TEST(ArgumentView, WarningsCarryTheModuleIdentifierAndTheirTextAsData) {
    Outcome o = call(entry<warns_then_maybe_fails>, 1, {});
    ASSERT_FALSE(o.failed);
    ASSERT_EQ(o.warnings.size(), 2u);
    EXPECT_EQ(o.warnings[0].identifier, "fake:first");
    EXPECT_EQ(o.warnings[0].message, "3 tokens read as 0; first at line 2, column 1");
    EXPECT_EQ(o.warnings[1].identifier, "fake:second");
    EXPECT_EQ(o.warnings[1].message, "%s%n %d");
    EXPECT_EQ(doubles(o[0]), std::vector<double>{7});
    EXPECT_TRUE(o.clean());
}

TEST(ArgumentView, AFailedCallShowsItsErrorAndNoWarning) {
    Array one = scalar(1);
    Outcome o = call(entry<warns_then_maybe_fails>, 1, {one.get()});
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.identifier, "fake:notFeasible");
    EXPECT_TRUE(o.warnings.empty());
    EXPECT_TRUE(o.no_outputs());
    EXPECT_TRUE(o.clean());
}

// warning('error', id): the host raises from inside the warning call; by
// then every object of the call is gone.
TEST(ArgumentView, AWarningTurnedIntoAnErrorLeavesNothingBehind) {
    warnings_as_errors(true);
    Outcome o = call(entry<warns_then_maybe_fails>, 1, {});
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.identifier, "fake:first");
    EXPECT_EQ(o.message, "3 tokens read as 0; first at line 2, column 1");
    EXPECT_TRUE(o.no_outputs());
    EXPECT_TRUE(o.clean());
    // Off again after the call.
    EXPECT_EQ(call(entry<warns_then_maybe_fails>, 1, {}).warnings.size(), 2u);
}

TEST(ArgumentView, TextsAndFields) {
    auto one_field = [](const char* name, double value) {
        std::vector<std::pair<std::string, Array>> fields;
        fields.emplace_back(name, scalar(value));
        return fields;
    };
    Array record = structure(1, 1, one_field("a", 4.5));
    Array no_a = structure(1, 1, one_field("b", 1));
    Array none = structure(0, 0, one_field("a", 1));
    Array name = text("abc");
    Array with_nul = text(std::string("ab\0c", 4));
    Array number = scalar(3);
    struct Case {
        const mxArray* text;
        const mxArray* record;
        std::vector<double> want;  // empty: the call fails with want_id
        const char* want_id;
    } cases[] = {
        {name.get(), record.get(), {3, 1, 4.5}, ""},
        {name.get(), no_a.get(), {3, 1, -1}, ""},
        {name.get(), none.get(), {3, 0, -1}, ""},   // no element: not a record
        {name.get(), number.get(), {3, 0, -1}, ""},
        {with_nul.get(), record.get(), {}, "fake:nul"},
        {number.get(), record.get(), {}, "fake:notChar"},
    };
    for (const Case& c : cases) {
        Outcome o = call(entry<reads_text_and_field>, 1, {c.text, c.record});
        EXPECT_TRUE(o.clean());
        if (c.want.empty()) {
            EXPECT_TRUE(o.failed);
            EXPECT_EQ(o.identifier, c.want_id);
        } else {
            ASSERT_FALSE(o.failed) << o.message;
            EXPECT_EQ(doubles(o[0]), c.want);
        }
    }
}

}  // namespace
