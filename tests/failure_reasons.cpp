// Writes every module's failure table as lines "module<TAB>reason<TAB>message"
// (a message's trailing newline left out), for the tests of the hosts that
// cannot read the C++ tables: they name a refusal by its message and look
// its identifier reason up here.
#include <cstdio>

#include "tests/module_failures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: failure_reasons OUTPUT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    for (const auto& t : module_failures::all())
        for (const auto& row : t.rows)
            std::fprintf(out, "%s\t%s\t%s\n", t.module, row.reason,
                         module_failures::without_newline(row.message).c_str());
    return std::fclose(out) == 0 ? 0 : 1;
}
