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
#include "fuzz/sandbox.h"
#include "tests/unit/module_calls.h"

extern "C" void FUZZ_ENTRY(int, mxArray*[], int, const mxArray*[]);

namespace {

[[noreturn]] void broken(const char* what, const stand_in::Outcome& o) {
    std::fprintf(stderr, "%s: %s (id '%s', message '%s', stray %d, blocks %d, files %d, heap %lld)\n",
                 FUZZ_MODULE, what, o.identifier.c_str(), o.message.c_str(), o.stray_arrays,
                 o.blocks_leaked, o.files_leaked, o.heap_leaked);
    std::abort();
}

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
    if (base)
        for (size_t k = 0; k < base->args.size(); ++k)
            if (base->args[k].kind == module_calls::Arg::file_name) name_at = static_cast<int>(k);
    if (name_at >= 0 && static_cast<int>(s.inputs.size()) > name_at &&
        mxIsChar(s.inputs[name_at].get()))
        s.inputs[name_at] = stand_in::text(fuzz::sandbox_name(in.byte()));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::sandbox_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteStream in(data, size);
    fuzz::ArgumentSet args = decode(in);
    fuzz::sandbox_refresh();
    stand_in::Outcome o = stand_in::call(FUZZ_ENTRY, args.nlhs, args.pointers());
    if (!o.clean()) broken("left something behind", o);
    if (o.failed) {
        std::string want = std::string(FUZZ_MODULE) + ":";
        if (o.identifier.rfind(want, 0) != 0) broken("raised a host error of the wrong kind", o);
        if (o.message.empty()) broken("raised an empty message", o);
    }
    return 0;
}
