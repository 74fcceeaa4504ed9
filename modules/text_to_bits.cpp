// [packed, R, C] = text_to_bits(file): a 0/1 text matrix file as a packed
// uint8 matrix, eight values per byte (value (r, c) in bit c mod 8 of byte
// (r, floor(c/8)), least significant bit first), with its row and column
// counts. Lines beginning with '#' are comments. Two passes: count, then
// pack into the result.
#include "modules/text_to_bits.h"

#include <cstdint>

#include "files/bit_table.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace snp;
    host::run_entry("text_to_bits", kTextToBitsFailures, [&] {
        if (nrhs != 1) raise(failure::wrong_input_count);
        if (nlhs != 3) raise(failure::wrong_output_count);
        host::char_string name = host::text_of(prhs[0], failure::not_char, failure::name_nul);
        files::bit_table_file table(name.get());
        const files::table_size& t = table.size();
        plhs[0] = mxCreateNumericMatrix(static_cast<mwSize>(t.rows), static_cast<mwSize>(table.byte_cols()),
                                         mxUINT8_CLASS, mxREAL);
        plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[1]) = t.rows;
        plhs[2] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[2]) = t.cols;
        table.pack(static_cast<uint8_t*>(mxGetData(plhs[0])));
    });
}
