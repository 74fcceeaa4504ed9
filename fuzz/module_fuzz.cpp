// libFuzzer target for one module's entry point, built once per module with
// FUZZ_ENTRY (the stand-in entry, mex_<name>) and FUZZ_MODULE (its name).
// Whatever the bytes, the call must return results or raise the module's
// own error, and leave nothing behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/argument_decoder.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox.h"
#include "tests/unit/module_calls.h"

extern "C" void FUZZ_ENTRY(int, mxArray*[], int, const mxArray*[]);

namespace {

fuzz::ArgumentSet decode(fuzz::ByteStream& in) {
    const std::string module = FUZZ_MODULE;
    bool structured = in.below(4) != 0;
    if (structured && module.rfind("allele_", 0) == 0) return fuzz::decode_genotype_model(in);
    if (structured && module.rfind("hmm_", 0) == 0) return fuzz::decode_hmm(in);
    fuzz::ArgumentSet s = fuzz::decode_generic(in);
    // File names come from a fixed set inside a private folder: random
    // bytes must never name a real file of this machine. Where a module
    // takes a file name, its refusal table's base call says.
    int name_at = -1;
    const module_calls::TableCall* base = module_calls::table_call(module);
    if (!base) {
        // Without the tables a file name could reach the real file system.
        std::fprintf(stderr, "no base call of %s in tests/refusal_tables\n", module.c_str());
        std::abort();
    }
    for (size_t k = 0; k < base->args.size(); ++k)
        if (base->args[k].kind == module_calls::Arg::file_name) name_at = static_cast<int>(k);
    if (name_at >= 0 && static_cast<int>(s.inputs.size()) > name_at &&
        mxIsChar(s.inputs[name_at].get()))
        s.inputs[name_at] = stand_in::text(fuzz::sandbox_name(in.byte()));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteStream in(data, size);
    fuzz::ArgumentSet args = decode(in);
    fuzz::sandbox_refresh();
    stand_in::Outcome o = stand_in::call(FUZZ_ENTRY, args.nlhs, args.pointers());
    fuzz::expect_own_outcome(FUZZ_MODULE, o);
    return 0;
}
