// The stand-in host must see what a real host hides: unset slots, stray
// arrays, leaked blocks, open files, heap left behind after a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mex/entry.h"
#include "mex/stand_in/harness.h"

namespace {

using namespace stand_in;

// Small fake modules, each with one fault.
void fills_second_only(int, mxArray* plhs[], int, const mxArray*[]) {
    plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
}
void makes_stray(int, mxArray* plhs[], int, const mxArray*[]) {
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxCreateDoubleMatrix(2, 2, mxREAL);
}
void leaks_string(int, mxArray*[], int, const mxArray* prhs[]) { mxArrayToString(prhs[0]); }
// Kept reachable so that the sanitizer's own leak check stays quiet; the
// test releases them after looking.
void* g_leaked_blocks[4] = {};
int g_leaked_count = 0;
std::FILE* g_open_file = nullptr;
void leaks_heap_then_fails(int, mxArray*[], int, const mxArray*[]) {
    g_leaked_blocks[g_leaked_count++ % 4] = std::malloc(100);
    mexErrMsgIdAndTxt("fake:leak", "%s", "leaky");
}
void leaves_file_open_then_fails(int, mxArray*[], int, const mxArray*[]) {
    g_open_file = std::fopen("/dev/null", "r");
    mexErrMsgTxt("open");
}
constexpr snp::failure_text kFakeFailures[] = {
    {snp::failure::index_out_of_bound, "late", "late failure\n"},
};
void fails_after_creating(int, mxArray* plhs[], int, const mxArray*[]) {
    plhs[0] = mxCreateDoubleMatrix(3, 3, mxREAL);
    snp::mex::run_entry("fake", kFakeFailures, [](snp::mex::pending_warnings*) { snp::raise(snp::failure::index_out_of_bound); });
}
void well_behaved(int, mxArray* plhs[], int, const mxArray* prhs[]) {
    snp::mex::run_entry("fake", kFakeFailures, [&](snp::mex::pending_warnings*) {
        char* s = mxArrayToString(prhs[0]);
        plhs[0] = mxCreateDoubleScalar(static_cast<double>(std::strlen(s)));
        mxFree(s);
    });
}

TEST(StandInHost, SeesWhatAModuleLeftBehind) {
    Array s = text("abc");
    {
        Outcome o = call(fills_second_only, 2, {});
        EXPECT_EQ(o[0], nullptr);
        EXPECT_NE(o[1], nullptr);
        EXPECT_TRUE(o.clean());
    }
    EXPECT_EQ(call(makes_stray, 1, {}).stray_arrays, 1);
    EXPECT_EQ(call(leaks_string, 1, {s.get()}).blocks_leaked, 1);
    {
        Outcome o = call(leaks_heap_then_fails, 1, {});
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(o.identifier, "fake:leak");
        if (heap_counted()) {
            EXPECT_GE(o.heap_leaked, 100);
        }
        for (void*& p : g_leaked_blocks) {
            std::free(p);
            p = nullptr;
        }
    }
    {
        Outcome o = call(leaves_file_open_then_fails, 1, {});
        EXPECT_EQ(o.message, "open");
        EXPECT_EQ(o.files_leaked, 1);
        std::fclose(g_open_file);
    }
}

TEST(StandInHost, FailedCallKeepsNoOutputAndExactMessage) {
    long before = live_arrays();
    Outcome o = call(fails_after_creating, 1, {});
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.message, "late failure\n");
    EXPECT_EQ(o.identifier, "fake:late");
    EXPECT_TRUE(o.no_outputs());
    EXPECT_EQ(live_arrays(), before);
    EXPECT_EQ(o.heap_leaked, 0);
}

TEST(StandInHost, CleanModulePasses) {
    Array s = text("hello");
    Outcome o = call(well_behaved, 0, {s.get()});
    ASSERT_FALSE(o.failed);
    EXPECT_EQ(doubles(o[0]), std::vector<double>{5});
    EXPECT_TRUE(o.clean());
}

TEST(StandInHost, StrictWhereRealHostsAreLoose) {
    Array i = of_class(mxINT32_CLASS, 1, 1), empty = real(0, 0), st = structure(0, 0, {});
    auto body = [](const mxArray* a, int what) {
        if (what == 0) mxGetPr(a);
        if (what == 1) mxGetScalar(a);
        if (what == 2) mxGetField(a, 0, "x");
    };
    struct Case { const mxArray* a; int what; const char* id; } cases[] = {
        {i.get(), 0, "standIn:getPrClass"},
        {empty.get(), 1, "standIn:emptyScalar"},
        {empty.get(), 2, "standIn:notStruct"},
        {st.get(), 2, "standIn:fieldIndex"},
    };
    for (const auto& c : cases) {
        try {
            body(c.a, c.what);
            ADD_FAILURE() << c.id;
        } catch (const HostError& e) {
            EXPECT_STREQ(e.id, c.id);
        }
    }
    EXPECT_EQ(mxArrayToString(i.get()), nullptr);
}

}  // namespace
