// The modules where MATLAB differs from Octave, through the stand-in host
// modelling MATLAB: text arguments as UTF-16 characters (a NUL among
// multi-byte letters, non-ASCII names, string values), MATLAB itself
// running out of memory inside mxCreate* or mxMalloc (it may end the call
// there by longjmp, running no destructor: the module must hold nothing of
// its own then), and a Ctrl-C the module reports, which it must clear so
// that MATLAB does not raise a second interruption.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/module_failures.h"
#include "tests/unit/module_calls.h"

namespace {

using namespace stand_in;

// Each test in a folder of its own: the tests of the suite run at the same
// time, and the shared valid calls' files have fixed names.
class MatlabHost : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = model();
        set_model(host_model::matlab);
        const char* base = std::getenv("SNP_TEST_TMP");
        parent_ = base ? base : "";
        std::string pattern = (base ? std::string(base) : std::string("/tmp")) + "/matlab_host_XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        folder_ = pattern;
        setenv("SNP_TEST_TMP", folder_.c_str(), 1);
    }
    void TearDown() override {
        set_model(saved_);
        if (parent_.empty()) unsetenv("SNP_TEST_TMP");
        else setenv("SNP_TEST_TMP", parent_.c_str(), 1);
        if (DIR* d = opendir(folder_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    std::remove((folder_ + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(folder_.c_str());
    }

private:
    host_model saved_ = host_model::octave;
    std::string parent_, folder_;
};

std::string failure_id(const std::string& module, const std::string& message) {
    return module_failures::identifier_of(module, message);
}

// A file-name or format argument and what each module makes of it.
TEST_F(MatlabHost, TextArguments) {
    const std::string dir = module_calls::temp_dir();
    const std::string name = dir + "/donn\xc3\xa9" "es_\xe6\x97\xa5\xe6\x9c\xac.txt";  // donnees, Japan
    module_calls::write_file(name, "1 0 1\n0 1 1\n");
    const std::u16string nul_after_wide = u"\u65e5\u672c" + std::u16string(1, u'\0') + u"x";
    struct Case {
        const char* what;
        Array value;
        const char* nul_message;  // for the modules' file name
    };
    std::vector<Case> cases;
    cases.push_back({"NUL after two 3-byte letters", text_units(nul_after_wide), "file name contains a NUL character\n"});
    cases.push_back({"NUL first", text_units(std::u16string(1, u'\0') + u"\u00e9"), "file name contains a NUL character\n"});
    cases.push_back({"string value", string_scalar("f.txt"), "file name is not a character array\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* module : {"text_slice", "text_to_bits", "text_dump"}) {
            SCOPED_TRACE(module);
            Outcome o;
            if (std::string(module) == "text_slice")
                o = call(mex_text_slice, 1, {c.value.get(), row({1}).get(), row({1}).get()});
            else if (std::string(module) == "text_to_bits")
                o = call(mex_text_to_bits, 3, {c.value.get()});
            else
                o = call(mex_text_dump, 0, {real(1, 1, {1}).get(), c.value.get(), text("%g").get()});
            ASSERT_TRUE(o.failed);
            EXPECT_EQ(o.message, c.nul_message);
            EXPECT_EQ(o.identifier, failure_id(module, c.nul_message));
            EXPECT_TRUE(o.clean());
        }
    }
    // text_dump's format, with the same faults.
    const std::string out = dir + "/matlab_host_format.txt";
    Outcome nul_format = call(mex_text_dump, 0, {real(1, 1, {1}).get(), text(out).get(),
                                                 text_units(u"\u00e9%g" + std::u16string(1, u'\0')).get()});
    EXPECT_EQ(nul_format.message, "format contains a NUL character\n");
    Outcome string_format =
        call(mex_text_dump, 0, {real(1, 1, {1}).get(), text(out).get(), string_scalar("%g").get()});
    EXPECT_EQ(string_format.message, "format is not a character array\n");

    // A name of non-ASCII letters names the file of those letters (UTF-8
    // bytes), for every module that opens one.
    Outcome read = call(mex_text_slice, 1, {text(name).get(), row({2}).get(), row({1, 2, 3}).get()});
    ASSERT_FALSE(read.failed) << read.message;
    EXPECT_EQ(doubles(read[0]), (std::vector<double>{0, 1, 1}));
    Outcome bits = call(mex_text_to_bits, 3, {text(name).get()});
    ASSERT_FALSE(bits.failed) << bits.message;
    EXPECT_EQ(bytes(bits[0]), (std::vector<uint8_t>{5, 6}));
    const std::string written = dir + "/\xc3\xa9" "crit_\xf0\x9f\x98\x80.txt";  // ecrit, a 4-byte letter
    Outcome dump = call(mex_text_dump, 0, {real(1, 2, {1, 2}).get(), text(written).get(),
                                           text("%g\xc2\xb0 ").get()});  // a degree sign
    ASSERT_FALSE(dump.failed) << dump.message;
    EXPECT_EQ(module_calls::read_file(written), "1\xc2\xb0 2\xc2\xb0 \n");
    std::remove(written.c_str());
    std::remove(name.c_str());
    std::remove(out.c_str());
}

// At every host allocation of every module's valid call, MATLAB runs out of
// memory: the call ends with MATLAB's own error, and at that moment the
// module held no heap block and no open file of its own.
TEST_F(MatlabHost, OutOfMemoryInsideTheHostFindsNothingHeld) {
    // Not yet ordered so: these read their file, then create their results
    // with the file still open (the call still ends cleanly here, where
    // the host unwinds by exception).
    const std::vector<std::string> known_to_hold = {"bed_slice", "vcf_slice"};
    module_calls::Files files;
    for (const module_calls::Call& c : module_calls::valid_calls(files)) {
        SCOPED_TRACE(c.module);
        const bool holds = std::find(known_to_hold.begin(), known_to_hold.end(), c.module) !=
                           known_to_hold.end();
        int ended_by_host = 0;
        for (long k = 0;; ++k) {
            fail_host_allocation_after(k);
            Outcome o = call(c.entry, c.nlhs, c.list());
            fail_host_allocation_after(-1);
            if (!o.failed) break;
            ASSERT_TRUE(o.host_out_of_memory) << o.identifier << " " << o.message;
            ++ended_by_host;
            EXPECT_EQ(o.identifier, "MATLAB:nomem");
            if (heap_counted() && !holds) {
                EXPECT_EQ(o.heap_held_at_host_error, 0) << "at host allocation " << k;
            }
            if (!holds) {
                EXPECT_EQ(o.files_open_at_host_error, 0) << "at host allocation " << k;
            }
            EXPECT_TRUE(o.clean());
            ASSERT_LT(k, 100);
        }
        if (c.module != "text_dump") {
            EXPECT_GT(ended_by_host, 0);
        }
    }
}

// A Ctrl-C that ends a long call is cleared in the host, so MATLAB does not
// raise its own interruption after the module's error.
TEST_F(MatlabHost, InterruptIsClearedWhenReported) {
    module_calls::Files files;
    for (const module_calls::Call& c : module_calls::valid_calls(files)) {
        SCOPED_TRACE(c.module);
        interrupt_after(0);
        Outcome o = call(c.entry, c.nlhs, c.list());
        if (!o.failed) continue;  // a call too short to look
        EXPECT_EQ(o.identifier, c.module + ":interrupted");
        EXPECT_EQ(interrupt_clears(), 1);
        EXPECT_TRUE(o.clean());
    }
}

}  // namespace
