// text_size through the stand-in host: the rows and columns text_to_bits
// finds in the same file (its counting pass is the reference, run as the
// module itself), its failures with the same reasons, the outputs it fills
// and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/module_calls.h"
#include "tests/unit/text_fixture.h"

namespace {

using namespace stand_in;

TEST(TextSize, CountsAsTextToBits) {
    text_fixture::TempDir dir;
    const std::string lines(5000, '1');
    const std::string cases[] = {
        "1 0 1\n0 1 1\n",
        "# a\n1 0\n# b\n\n",  // a trailing empty line is an empty row
        "# only comments\n",
        "",
        "\xEF\xBB\xBF# c\n1 2 3 4 5 6 7 8 9\n",
        "1 0\r\n0 1\r\n",
        "1 0 \r\n0 1\r\n",  // blanks before the carriage return: one more value
        "1\t0  1   \n0 1 1",
        "1 0\n0 1 1\n",
        " \t \n1\n",
        std::string("1 \0 1\n", 6),
        lines + "\n" + lines + "\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE("'" + text.substr(0, 40) + "'");
        const std::string path = dir.write("t.txt", text);
        Array name = stand_in::text(path);
        Outcome want = call(mex_text_to_bits, 3, {name.get()});
        Outcome got = call(mex_text_size, 2, {name.get()});
        EXPECT_TRUE(got.clean());
        ASSERT_EQ(got.failed, want.failed) << got.message;
        if (want.failed) {
            EXPECT_EQ(got.identifier.substr(got.identifier.find(':')),
                      want.identifier.substr(want.identifier.find(':')));
            EXPECT_EQ(got.message, want.message);
            EXPECT_TRUE(got.no_outputs());
            continue;
        }
        EXPECT_EQ(doubles(got[0]), doubles(want[1]));
        EXPECT_EQ(doubles(got[1]), doubles(want[2]));
        EXPECT_EQ(dims(got[0]), (std::vector<mwSize>{1, 1}));
        EXPECT_TRUE(got.warnings.empty());
    }
}

// One output fills the first slot only; more than two are refused before
// the file is opened.
TEST(TextSize, Outputs) {
    text_fixture::TempDir dir;
    Array name = stand_in::text(dir.write("t.txt", "1 2 3\n"));
    for (int nlhs : {0, 1}) {
        Outcome o = call(mex_text_size, nlhs, {name.get()});
        ASSERT_FALSE(o.failed) << o.message;
        EXPECT_EQ(doubles(o[0]), std::vector<double>{1});
    }
    Array missing = stand_in::text(dir.missing("none.txt"));
    Outcome o = call(mex_text_size, 3, {missing.get()});
    EXPECT_EQ(o.identifier, "text_size:tooManyOutputs");
    EXPECT_TRUE(o.clean());
}

}  // namespace
