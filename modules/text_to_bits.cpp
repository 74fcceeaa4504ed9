// [packed, R, C] = text_to_bits(file): a 0/1 text matrix file as a packed
// uint8 matrix, eight values per byte (value (r, c) in bit c mod 8 of byte
// (r, floor(c/8)), least significant bit first), with its row and column
// counts. Lines beginning with '#' are comments. Two passes: count, then
// pack into the result.
#include <cstdint>

#include "files/line_reader.h"
#include "files/bit_table.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

constexpr const char* kInputCount = "only support one parameters\n";
constexpr const char* kOutputCount = "must be three output variables\n";
constexpr const char* kEmptyRow = "empty row\n";
constexpr const char* kDifferentColumns = "different number of columns\n";
constexpr const char* kNotChar = "file name is not a character array\n";
constexpr const char* kNameNul = "file name contains a NUL character\n";
constexpr const char* kCannotOpen = "cannot open file\n";
constexpr const char* kChanged = "file changed while reading\n";
constexpr const char* kTooLarge = "packed matrix has 2^31 or more bytes\n";

const text_file::bit_table_messages kMessages{kEmptyRow, kDifferentColumns, kChanged, kTooLarge};

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("text_to_bits", [&] {
        if (nrhs != 1) fail("wrongInputCount", kInputCount);
        if (nlhs != 3) fail("wrongOutputCount", kOutputCount);
        text_file::line_reader reader;
        host::char_string name = host::string_of(prhs[0], "fileNameNotChar", kNotChar);
        if (host::cut_at_nul(prhs[0], name.get())) fail("fileNameNul", kNameNul);
        text_file::file_handle file = text_file::open_for_reading(name.get(), kCannotOpen);
        text_file::reader_start(reader, file.get());
        text_file::table_size t = text_file::count_file(reader, kMessages);
        text_file::reader_rewind(reader);
        int32_t byte_cols = text_file::byte_columns(t.cols);
        if (int64_t{t.rows} * byte_cols > INT32_MAX) fail("tooLarge", kTooLarge);
        plhs[0] = mxCreateNumericMatrix(t.rows, byte_cols, mxUINT8_CLASS, mxREAL);
        plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[1]) = t.rows;
        plhs[2] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[2]) = t.cols;
        text_file::readMatrix(reader, t, static_cast<uint8_t*>(mxGetData(plhs[0])), kMessages);
    });
}
