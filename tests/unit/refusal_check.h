// The one check of a refused call through the stand-in host: it failed with
// exactly the message and the identifier given (an identifier ending in ':'
// names only the module: any reason of that module), set no output, and
// left nothing created, leaked or open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mex/stand_in/harness.h"

namespace refusal_check {

inline stand_in::Outcome expect_refusal(stand_in::Entry entry, int nlhs,
                                        const std::vector<const mxArray*>& in, const std::string& id,
                                        const std::string& message, const std::string& what) {
    const long before = stand_in::live_arrays();
    stand_in::Outcome o = stand_in::call(entry, nlhs, in);
    EXPECT_TRUE(o.failed) << what;
    EXPECT_EQ(o.message, message) << what;
    if (!id.empty() && id.back() == ':')
        EXPECT_EQ(o.identifier.rfind(id, 0), 0u) << what << " " << o.identifier;
    else
        EXPECT_EQ(o.identifier, id) << what;
    EXPECT_TRUE(o.no_outputs()) << what;
    EXPECT_TRUE(o.clean()) << what << ": files " << o.files_leaked << " heap " << o.heap_leaked
                           << " blocks " << o.blocks_leaked << " stray " << o.stray_arrays;
    EXPECT_EQ(stand_in::live_arrays(), before) << what;
    return o;
}

template <class Arrays>
std::vector<const mxArray*> list_of(const Arrays& arrays) {
    std::vector<const mxArray*> in;
    for (const auto& a : arrays) in.push_back(a.get());
    return in;
}

// The inputs of a call, in order (the arrays are moved in).
template <class... Arrays>
std::vector<stand_in::Array> inputs(Arrays... arrays) {
    std::vector<stand_in::Array> v;
    (v.push_back(std::move(arrays)), ...);
    return v;
}

// One refused call of a module's list: its inputs, the identifier and the
// message it must fail with, and how many outputs it asks for.
struct refusal_case {
    std::string what;
    std::vector<stand_in::Array> in;
    std::string id, message;
    int nlhs = 1;
};

inline void expect_refusals(stand_in::Entry entry, const std::vector<refusal_case>& cases) {
    for (const refusal_case& c : cases) expect_refusal(entry, c.nlhs, list_of(c.in), c.id, c.message, c.what);
}

}  // namespace refusal_check
