// libFuzzer target for one text reader on fuzzer-made files, built as
// text_slice_file_fuzz (FUZZ_TEXT_SLICE defined), text_size_file_fuzz
// (FUZZ_TEXT_SIZE) and text_to_bits_file_fuzz. The first bytes give the row
// and column index lists (text_slice) or the number of outputs (the
// others), the rest is the file's content (plain, or gzip). Each call must return results or its own error, and
// leave nothing behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/argument_decoder.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox.h"

extern "C" void mex_text_slice(int, mxArray*[], int, const mxArray*[]);
extern "C" void mex_text_to_bits(int, mxArray*[], int, const mxArray*[]);
extern "C" void mex_text_size(int, mxArray*[], int, const mxArray*[]);

namespace {

#if defined(FUZZ_TEXT_SLICE)
// Index lists that mostly ascend from small line and value numbers, with
// now and then a value from the table of telling values.
stand_in::Array index_list(fuzz::ByteStream& in, mwSize m, mwSize n) {
    std::vector<double> v(m * n);
    double at = 0;
    for (double& x : v) {
        unsigned b = in.below(8);
        if (b == 0) {
            x = in.value();
        } else {
            at += b - 1;
            x = at;
        }
    }
    return stand_in::real(m, n, v);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteStream in(data, size);
#if defined(FUZZ_TEXT_SLICE)
    stand_in::Array rows = index_list(in, 1, in.below(6));
    stand_in::Array cols = index_list(in, in.below(6), 1);
#elif defined(FUZZ_TEXT_SIZE)
    int nlhs = in.below(8) == 0 ? static_cast<int>(in.below(4)) : 2;
#else
    int nlhs = in.below(8) == 0 ? static_cast<int>(in.below(5)) : 3;
#endif
    std::string content = in.rest();
    const std::string& path = fuzz::sandbox_data_path();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    stand_in::Array name = stand_in::text(path);
#if defined(FUZZ_TEXT_SLICE)
    fuzz::expect_own_outcome("text_slice", stand_in::call(mex_text_slice, 1, {name.get(), rows.get(), cols.get()}));
#elif defined(FUZZ_TEXT_SIZE)
    fuzz::expect_own_outcome("text_size", stand_in::call(mex_text_size, nlhs, {name.get()}));
#else
    fuzz::expect_own_outcome("text_to_bits", stand_in::call(mex_text_to_bits, nlhs, {name.get()}));
#endif
    return 0;
}
