// What every fuzz target shares; included by the one source of each target.
// The sandbox is set up once, before the first input; and whatever the
// bytes, a call must return results or raise the module's own error with a
// message, set no output when it fails, and leave nothing behind.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/sandbox.h"
#include "mex/stand_in/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::sandbox_setup();
    return 0;
}

namespace fuzz {

inline void expect_own_outcome(const char* module, const stand_in::Outcome& o) {
    const char* what = nullptr;
    if (!o.clean()) what = "left something behind";
    else if (o.failed && o.identifier.rfind(std::string(module) + ":", 0) != 0)
        what = "raised a host error of the wrong kind";
    else if (o.failed && o.message.empty()) what = "raised an empty message";
    else if (o.failed && !o.no_outputs()) what = "set an output, yet failed";
    if (!what) return;
    std::fprintf(stderr, "%s: %s (id '%s', message '%s', stray %d, blocks %d, files %d, heap %lld)\n",
                 module, what, o.identifier.c_str(), o.message.c_str(), o.stray_arrays,
                 o.blocks_leaked, o.files_leaked, o.heap_leaked);
    std::abort();
}

}  // namespace fuzz
