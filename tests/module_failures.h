// Every module's failure table, from the generated list of
// calls/registry.txt, and the identifier reason of a message: the tests
// of every host name a refusal by its message and check the whole
// identifier "<module>:<reason>" that the module's table gives it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/failure.h"
#include "snp_module_failures.h"

namespace module_failures {

struct Table {
    const char* module;
    std::vector<snp::failure_text> rows;  // the module's own, then the core's
};

inline const std::vector<Table>& all() {
    static const std::vector<Table> list = [] {
        std::vector<Table> v;
#define SNP_TABLE(name, table)                                                  \
    v.push_back(Table{#name, {std::begin(table), std::end(table)}});            \
    v.back().rows.insert(v.back().rows.end(), std::begin(snp::kCoreFailures), \
                         std::end(snp::kCoreFailures));
        SNP_MODULE_FAILURES(SNP_TABLE)
#undef SNP_TABLE
        return v;
    }();
    return list;
}

inline std::string without_newline(std::string s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// The reason the module's table gives the message (a trailing newline
// either side is ignored); empty when no row has that message.
inline std::string reason_of(const std::string& module, const std::string& message) {
    for (const Table& t : all())
        if (module == t.module)
            for (const snp::failure_text& row : t.rows)
                if (without_newline(row.message) == without_newline(message)) return row.reason;
    return "";
}

// The whole identifier a refusal with this message carries.
inline std::string identifier_of(const std::string& module, const std::string& message) {
    const std::string reason = reason_of(module, message);
    return reason.empty() ? "" : module + ":" + reason;
}

}  // namespace module_failures
