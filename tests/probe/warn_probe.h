// A test-only contract that warns through the argument view, so the Octave
// tests can see what a real host makes of a module's warnings.
// warn_probe(TEXT) warns "warn_probe:probe" with TEXT and returns 42;
// warn_probe(TEXT, ANY) also warns "warn_probe:second".
#pragma once

#include <string>

#include "calls/inputs.h"

namespace snp::probe {

struct warn_probe {
    static constexpr const char* name = "warn_probe";
    static constexpr snp::failure_text failures[] = {
        {snp::failure::not_char, "notChar", "text expected"},
        {snp::failure::name_nul, "nul", "text without NUL expected"},
    };

    template <class View>
    static void run(View& v) {
        const std::string text =
            snp::calls::text_input(v, 0, snp::failure::not_char, snp::failure::name_nul);
        v.warn("probe", text.c_str());
        if (v.inputs() > 1) v.warn("second", "second warning");
        *v.create_doubles(0, 1, 1) = 42;
    }
};

}  // namespace snp::probe
