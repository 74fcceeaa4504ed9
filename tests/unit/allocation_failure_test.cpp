// Allocation failure anywhere in a call: for each module on a small valid
// input, the k-th allocation made during the call fails, for k = 0, 1, ...
// until the call succeeds. Every failed call must end in an out-of-memory
// error (the module's own, or the host's when a host allocation failed),
// with no output, nothing leaked, no file open and no partial file.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/allocation_hook.h"
#include "tests/unit/module_calls.h"

namespace {

using namespace stand_in;
using allocation_hook::kNever;

Outcome call_failing(const module_calls::Call& c, long k) {
    return allocation_hook::call(c.entry, c.nlhs, c.list(), k);
}

TEST(AllocationFailure, EveryAllocationOfEveryModule) {
    module_calls::Files files;
    const long kLimit = 100000;
    for (const auto& c : module_calls::valid_calls(files)) {
        SCOPED_TRACE(c.module);
        // What the call gives when nothing fails, and how many allocations
        // it makes.
        module_calls::write_file(files.out, "keep\n");
        Outcome want = call_failing(c, kNever);
        ASSERT_FALSE(want.failed) << want.message;
        const long allocations = allocation_hook::g_state.counted;
        const std::string written = module_calls::read_file(files.out);

        const std::string own_id = c.module + ":outOfMemory";
        int own = 0, host = 0;
        long k = 0;
        for (; k < kLimit; ++k) {
            module_calls::write_file(files.out, "keep\n");
            Outcome o = call_failing(c, k);
            if (!o.failed) break;
            SCOPED_TRACE("allocation " + std::to_string(k));
            if (o.identifier == own_id) {
                ++own;
                EXPECT_EQ(o.message, "Out of memory");
            } else {
                ++host;
                EXPECT_EQ(o.identifier, "standIn:outOfMemory") << o.message;
            }
            EXPECT_TRUE(o.no_outputs());
            EXPECT_TRUE(o.clean()) << "stray " << o.stray_arrays << " blocks " << o.blocks_leaked
                                   << " files " << o.files_leaked << " heap " << o.heap_leaked;
            if (c.module == "text_dump") {
                // Untouched, or no file at all: never part of the matrix.
                bool exists = false;
                std::string now = module_calls::read_file(files.out, &exists);
                EXPECT_TRUE(!exists || now == "keep\n") << now;
            }
        }
        ASSERT_LT(k, kLimit);
        // Once every allocation succeeded, the call gives what it gave before.
        EXPECT_EQ(k, allocations);
        Outcome done = call_failing(c, kNever);
        ASSERT_FALSE(done.failed);
        for (size_t i = 0; i < want.out.size(); ++i) {
            ASSERT_EQ(want[i] == nullptr, done[i] == nullptr);
            if (want[i]) {
                EXPECT_EQ(bytes(want[i]), bytes(done[i]));
            }
        }
        if (c.module == "text_dump") {
            EXPECT_EQ(module_calls::read_file(files.out), written);
        }
        // lse_combine allocates nothing of its own; every other module does.
        if (c.module != "lse_combine") {
            EXPECT_GT(own, 0);
        }
        EXPECT_GT(host, 0);
        std::printf("%-13s %3ld allocations: %d own out-of-memory errors, %d host errors\n",
                    c.module.c_str(), allocations, own, host);
    }
}

}  // namespace
