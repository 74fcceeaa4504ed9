// File names with a leading "~" as Octave's file functions take them: the
// expansion itself against the environment and the password database, and
// the three file modules through the stand-in host with HOME pointing at a
// temporary folder.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files/path_expand.h"
#include "tests/unit/module_calls.h"
#include "tests/unit/text_fixture.h"

namespace {

using namespace stand_in;
using snp::files::expand_home;

// HOME set for the length of a test, then restored.
struct home_as {
    std::string saved;
    bool had;
    explicit home_as(const std::string& home) {
        const char* h = std::getenv("HOME");
        had = h != nullptr;
        if (had) saved = h;
        setenv("HOME", home.c_str(), 1);
    }
    ~home_as() {
        if (had) setenv("HOME", saved.c_str(), 1);
        else unsetenv("HOME");
    }
};

TEST(PathExpand, HomeAndUserFolders) {
    text_fixture::TempDir dir;
    const std::string home = dir.folder("home");
    home_as h(home);
    const struct passwd* me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    const std::string mine = me->pw_dir, user = me->pw_name;
    struct Case {
        std::string in, want;
    } cases[] = {
        {"~", home},
        {"~/", home + "/"},
        {"~/a/b.txt", home + "/a/b.txt"},
        {"~" + user, mine},
        {"~" + user + "/x.txt", mine + "/x.txt"},
        {"~no_such_user_of_this_test/x", "~no_such_user_of_this_test/x"},
        {"a/~/b", "a/~/b"},
        {"./~", "./~"},
        {"", ""},
        {"/abs/path", "/abs/path"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_home(c.in.c_str()), c.want) << c.in;
}

TEST(PathExpand, FileModulesTakeAHomeFolder) {
    text_fixture::TempDir dir;
    const std::string home = dir.folder("home");
    home_as h(home);
    Array m = real(2, 3, {1, 0, 0, 1, 1, 1}), out = text("~/t.txt"), fmt = text(" %d");
    Outcome dumped = call(mex_text_dump, 0, {m.get(), out.get(), fmt.get()});
    ASSERT_FALSE(dumped.failed) << dumped.message;
    EXPECT_EQ(module_calls::read_file(home + "/t.txt"), " 1 0 1\n 0 1 1\n");

    Array rows = row({1, 2}), cols = row({3});
    Outcome sliced = call(mex_text_slice, 1, {out.get(), rows.get(), cols.get()});
    ASSERT_FALSE(sliced.failed) << sliced.message;
    EXPECT_EQ(doubles(sliced[0]), (std::vector<double>{1, 1}));

    Outcome packed = call(mex_text_to_bits, 3, {out.get()});
    ASSERT_FALSE(packed.failed) << packed.message;
    EXPECT_EQ(bytes(packed[0]), (std::vector<uint8_t>{5, 6}));

    EXPECT_TRUE(dumped.clean() && sliced.clean() && packed.clean());
    std::remove((home + "/t.txt").c_str());
}

}  // namespace
