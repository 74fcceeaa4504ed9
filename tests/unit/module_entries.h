// Every module's entry point as built against the stand-in host (named
// mex_<name>), from the generated list of calls/registry.txt.
#pragma once

#include <string>
#include <vector>

#include "mex/stand_in/harness.h"

extern "C" {
#define SNP_MODULE(name) void mex_##name(int, mxArray*[], int, const mxArray*[]);
#include "snp_module_list.h"
#undef SNP_MODULE
}

namespace module_entries {

struct Module {
    const char* name;
    stand_in::Entry entry;
};

// In the registry's order.
inline const std::vector<Module>& all() {
    static const std::vector<Module> list = {
#define SNP_MODULE(name) {#name, mex_##name},
#include "snp_module_list.h"
#undef SNP_MODULE
    };
    return list;
}

inline std::vector<std::string> names() {
    std::vector<std::string> v;
    for (const auto& m : all()) v.emplace_back(m.name);
    return v;
}

}  // namespace module_entries
