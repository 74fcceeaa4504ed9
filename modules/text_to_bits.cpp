// [packed, R, C] = text_to_bits(file): a 0/1 text matrix file as a packed
// uint8 matrix, eight values per byte (value (r, c) in bit c mod 8 of byte
// (r, floor(c/8)), least significant bit first), with its row and column
// counts. Lines beginning with '#' are comments. Two passes: count, then
// pack into the result.
#include <cstdint>
#include <memory>

#include "files/line_reader.h"
#include "files/text_tokens.h"
#include "files/value_parse.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

constexpr const char* kInputCount = "only support one parameters\n";
constexpr const char* kOutputCount = "must be three output variables\n";
constexpr const char* kEmptyRow = "empty row\n";
constexpr const char* kDifferentColumns = "different number of columns\n";
constexpr const char* kNotChar = "file name is not a character array\n";
constexpr const char* kCannotOpen = "cannot open file\n";
constexpr const char* kChanged = "file changed while reading\n";
constexpr const char* kTooLarge = "packed matrix has 2^31 or more bytes\n";

struct host_string_release {
    void operator()(char* s) const { mxFree(s); }
};
using host_string = std::unique_ptr<char, host_string_release>;

host_string file_name(const mxArray* a) {
    if (!mxIsChar(a)) fail("notChar", kNotChar);
    host_string s(mxArrayToString(a));
    if (!s) fail("notChar", kNotChar);
    return s;
}

bool is_comment(const text_file::line_view& line) {
    return line.begin < line.end && *line.begin == '#';
}

struct table_size {
    int32_t rows = 0;
    int32_t cols = 0;
    int64_t bytes = 0;  // length of the file as the pass read it
};

table_size count_file(text_file::line_reader& reader) {
    table_size t;
    text_file::line_view line;
    while (text_file::readline(reader, line)) {
        if (is_comment(line)) continue;
        int64_t count = text_file::count_values(line.begin, line.end);
        if (count == 0) fail("emptyRow", kEmptyRow);
        if (t.cols == 0) t.cols = static_cast<int32_t>(count);  // a line holds < 2^30 values
        else if (count != t.cols) fail("differentColumns", kDifferentColumns);
        if (t.rows == INT32_MAX) fail("tooLarge", kTooLarge);
        ++t.rows;
    }
    t.bytes = reader.offset;
    return t;
}

// The second pass must meet the table the first one counted: the same data
// rows with the same number of values, then only comments, and the same
// length. Anything else means the file changed in between.
void readMatrix(text_file::line_reader& reader, const table_size& t, uint8_t* bytes,
                int32_t stride) {
    text_file::line_view line;
    for (int32_t i = 0; i < t.rows; ++i) {
        do {
            if (!text_file::readline(reader, line)) fail("fileChanged", kChanged);
        } while (is_comment(line));
        if (!text_file::pack_values(line.begin, line.end, t.cols, bytes + i,
                                    static_cast<size_t>(stride), text_file::reads_as_one))
            fail("fileChanged", kChanged);
    }
    while (text_file::readline(reader, line))
        if (!is_comment(line)) fail("fileChanged", kChanged);
    if (reader.offset != t.bytes) fail("fileChanged", kChanged);
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("text_to_bits", [&] {
        if (nrhs != 1) fail("inputCount", kInputCount);
        if (nlhs != 3) fail("outputCount", kOutputCount);
        text_file::line_reader reader;
        host_string name = file_name(prhs[0]);
        text_file::file_handle file = text_file::open_for_reading(name.get(), kCannotOpen);
        text_file::reader_start(reader, file.get());
        table_size t = count_file(reader);
        text_file::reader_rewind(reader);
        int32_t byte_cols = (t.cols - 1) / 8 + 1;
        if (int64_t{t.rows} * byte_cols > INT32_MAX) fail("tooLarge", kTooLarge);
        plhs[0] = mxCreateNumericMatrix(t.rows, byte_cols, mxUINT8_CLASS, mxREAL);
        plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[1]) = t.rows;
        plhs[2] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[2]) = t.cols;
        readMatrix(reader, t, static_cast<uint8_t*>(mxGetData(plhs[0])), t.rows);
    });
}
