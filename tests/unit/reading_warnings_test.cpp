// The warnings of the modules through the stand-in host: one per call,
// with the module's identifier and the text that says how many and where
// the first was, raised after the results are made; as an error (the
// host's warning('error', id)) the call fails and leaves nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/allele_inputs.h"
#include "tests/unit/module_calls.h"
#include "tests/unit/text_fixture.h"

namespace {

using namespace stand_in;

struct Expected {
    std::string identifier, message;  // empty: no warning
};

void expect_warnings(const Outcome& o, const Expected& want) {
    EXPECT_FALSE(o.failed) << o.identifier << ": " << o.message;
    EXPECT_TRUE(o.clean());
    if (want.identifier.empty()) {
        EXPECT_TRUE(o.warnings.empty()) << o.warnings.front().message;
        return;
    }
    ASSERT_EQ(o.warnings.size(), 1u);
    EXPECT_EQ(o.warnings[0].identifier, want.identifier);
    EXPECT_EQ(o.warnings[0].message, want.message);
}

TEST(ReadingWarnings, OnePerCallWithCountAndPlace) {
    text_fixture::TempDir dir;
    const std::string numbers = dir.write("n.txt", "0 1 NA\n2 NA 0\n#x 7\n");
    const std::string bits = dir.write("b.txt", "# g\n0 1 2\n2 2 1\n1 0 1\n");
    const std::string clean = dir.write("c.txt", "0 1 1\n1 0 0\n");
    Array n = stand_in::text(numbers), b = stand_in::text(bits), c = stand_in::text(clean);
    Array r12 = row({1, 2}), r3 = row({3}), c123 = row({1, 2, 3}), c1 = row({1}), c2 = row({2});
    struct Case {
        const char* what;
        Entry entry;
        int nlhs;
        std::vector<const mxArray*> in;
        Expected want;
    } cases[] = {
        {"two NA", mex_text_slice, 1, {n.get(), r12.get(), c123.get()},
         {"text_slice:notNumber",
          "2 values are not numbers and were read as 0 (the first at line 1, column 3)"}},
        {"a comment line is a row to text_slice", mex_text_slice, 1, {n.get(), r3.get(), c1.get()},
         {"text_slice:notNumber", "1 value is not a number and was read as 0 (line 3, column 1)"}},
        {"numbers only", mex_text_slice, 1, {n.get(), r3.get(), c2.get()}, {}},
        {"genotypes 0/1/2", mex_text_to_bits, 3, {b.get()},
         {"text_to_bits:notBit",
          "3 values are not 0 or 1 (the first at line 2, column 3); each sets its bit only if it "
          "reads as the integer 1"}},
        {"a 0/1 table", mex_text_to_bits, 3, {c.get()}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Outcome o = call(k.entry, k.nlhs, k.in);
        expect_warnings(o, k.want);
        if (k.want.identifier.empty()) continue;
        // As an error: the results made are freed, nothing is returned.
        warnings_as_errors(true);
        Outcome e = call(k.entry, k.nlhs, k.in);
        EXPECT_TRUE(e.failed);
        EXPECT_EQ(e.identifier, k.want.identifier);
        EXPECT_TRUE(e.clean()) << "stray " << e.stray_arrays << " files " << e.files_leaked;
    }
    // The values are those of the written rule.
    Outcome o = call(mex_text_slice, 1, {n.get(), r12.get(), c123.get()});
    EXPECT_EQ(doubles(o[0]), (std::vector<double>{0, 2, 1, 0, 0, 0}));
    Outcome p = call(mex_text_to_bits, 3, {b.get()});
    EXPECT_EQ(bytes(p[0]), (std::vector<uint8_t>{2, 4, 5}));
}

// Genotypes that are not whole numbers count as their whole part: the
// results are those of the truncated genotypes, bit for bit, and each
// module warns once.
TEST(ReadingWarnings, GenotypesThatAreNotWholeNumbers) {
    struct Case {
        std::vector<double> g;
        std::string message;  // empty: no warning
    } cases[] = {
        {{2, 1.97, 0}, "1 genotype is not a whole number and counts as its whole part (SNP 2: 1.97 counts as 1)"},
        {{-0.5, 2.5, 1.5},
         "3 genotypes are not whole numbers and count as their whole part (the first, SNP 1: -0.5 counts as 0)"},
        {{2, 1, -0.0}, ""},
    };
    for (const Case& c : cases) {
        std::vector<double> whole;
        for (double v : c.g) whole.push_back(static_cast<double>(static_cast<int>(v)));
        auto inputs = [&](const std::vector<double>& g) {
            allele_inputs::args a;
            a.in.push_back(real(1, 2, {0.2, -0.4}));
            a.in.push_back(column(g));
            a.in.push_back(allele_inputs::coef(real(3, 1, {1, 0.5, -1}), column({0.1, -0.2, 0.3})));
            a.in.push_back(real(1, 3, {1, 1, 1}));
            a.in.push_back(allele_inputs::param(3, 1, 1, 1, 0));
            return a;
        };
        const allele_inputs::args given = inputs(c.g), truncated = inputs(whole);
        for (const char* module : {"allele_cost", "allele_slope"}) {
            SCOPED_TRACE(std::string(module) + " " + c.message);
            const Entry entry = std::string(module) == "allele_cost" ? mex_allele_cost : mex_allele_slope;
            const int nlhs = std::string(module) == "allele_cost" ? 1 : 2;
            Outcome o = call(entry, nlhs, given.list());
            Outcome want = call(entry, nlhs, truncated.list());
            expect_warnings(o, c.message.empty() ? Expected{} : Expected{std::string(module) + ":notWhole", c.message});
            for (int k = 0; k < nlhs; ++k) EXPECT_EQ(doubles(o[static_cast<size_t>(k)]), doubles(want[static_cast<size_t>(k)]));
            EXPECT_TRUE(want.warnings.empty());
        }
    }
}

}  // namespace
