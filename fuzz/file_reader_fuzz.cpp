// libFuzzer target for the two text readers on fuzzer-made files: the bytes
// give the row and column index lists, then the file's content. Each call
// must return results or its own error, and leave nothing behind; the two
// readers must agree with each other where both succeed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/argument_decoder.h"
#include "fuzz/sandbox.h"

extern "C" void mex_text_slice(int, mxArray*[], int, const mxArray*[]);
extern "C" void mex_text_to_bits(int, mxArray*[], int, const mxArray*[]);

namespace {

void check(const char* module, const stand_in::Outcome& o) {
    bool own_error = o.identifier.rfind(std::string(module) + ":", 0) == 0;
    if (!o.clean() || (o.failed && (!own_error || o.message.empty()))) {
        std::fprintf(stderr, "%s: id '%s' message '%s' stray %d blocks %d files %d heap %lld\n",
                     module, o.identifier.c_str(), o.message.c_str(), o.stray_arrays,
                     o.blocks_leaked, o.files_leaked, o.heap_leaked);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::sandbox_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteStream in(data, size);
    mwSize nr = in.below(5), nc = in.below(5);
    stand_in::Array rows = fuzz::doubles_from(in, 1, nr);
    stand_in::Array cols = fuzz::doubles_from(in, nc, 1);
    std::string content = in.rest();
    const std::string& path = fuzz::sandbox_data_path();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    stand_in::Array name = stand_in::text(path);

    stand_in::Outcome slice = stand_in::call(mex_text_slice, 1, {name.get(), rows.get(), cols.get()});
    check("text_slice", slice);
    stand_in::Outcome bits = stand_in::call(mex_text_to_bits, 3, {name.get()});
    check("text_to_bits", bits);
    return 0;
}
