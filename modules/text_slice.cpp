// text_slice(file, rows, cols): the values at the chosen rows (line numbers)
// and columns (value numbers) of a numeric text matrix file, as a double
// matrix, in one forward pass that stops after the last wanted line.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "files/line_reader.h"
#include "files/text_tokens.h"
#include "files/value_parse.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

constexpr const char* kInputCount = "only supports two parameters\n";
constexpr const char* kNotIncreasing = "Index is not in increasing order\n";
constexpr const char* kRowRange = "row index out of range\n";
constexpr const char* kColumnRange = "column index out of range\n";
constexpr const char* kNotChar = "file name is not a character array\n";
constexpr const char* kNameNul = "file name contains a NUL character\n";
constexpr const char* kNotRealDouble = "Index is not a real double array\n";
constexpr const char* kCannotOpen = "cannot open file\n";
constexpr const char* kTooLarge = "result has 2^31 or more elements\n";

struct index_list {
    const double* values;
    int32_t count;
};

index_list index_list_of(const mxArray* a) {
    const double* v = host::real_doubles(a, "notRealDouble", kNotRealDouble);
    int32_t m = host::rows32(a, "tooLarge", kTooLarge);
    int32_t n = host::cols32(a, "tooLarge", kTooLarge);
    if (int64_t{m} * n > INT32_MAX) fail("tooLarge", kTooLarge);
    return {v, m * n};
}

// Equal neighbours pass; so does NaN, which no comparison finds greater.
bool checkIncreasingOrder(const double* list, int32_t length) {
    for (int32_t i = 0; i + 1 < length; ++i)
        if (list[i] > list[i + 1]) return false;
    return true;
}

// An index truncated toward zero; one that is NaN or outside 1 .. 2^31 - 1
// can never match a line or a value, and is 0.
int64_t wanted(double v) {
    if (!(v >= 1.0 && v < 2147483648.0)) return 0;
    return static_cast<int64_t>(v);
}

// Row k of the result from the text of its line. A repeated column index
// takes the value again.
void readRow(const text_file::line_view& line, double* out, int32_t nR, int32_t nC, int32_t k,
             const double* cols, const text_file::value_mode& mode) {
    const char* p = line.begin;
    int64_t taken = 0;  // value number of the last value read
    int64_t previous = 0;
    for (int32_t m = 0; m < nC;) {
        int64_t c = wanted(cols[m]);
        size_t at = static_cast<size_t>(k) + static_cast<size_t>(nR) * static_cast<size_t>(m);
        if (m > 0 && c == previous) {
            out[at] = out[at - static_cast<size_t>(nR)];
            ++m;
            continue;
        }
        if (c <= taken) fail("columnIndexOutOfRange", kColumnRange);
        int64_t skip = c - taken - 1;
        if (skip > 0) {
            p = text_file::skip_values(p, line.end, skip);
            if (skip > 0) fail("columnIndexOutOfRange", kColumnRange);
        }
        // Consecutive columns are read in one go.
        int32_t run = 1;
        while (m + run < nC && wanted(cols[m + run]) == c + run) ++run;
        if (!text_file::read_values(mode, p, line.end, run, out + at, static_cast<size_t>(nR)))
            fail("columnIndexOutOfRange", kColumnRange);
        taken = previous = c + run - 1;
        m += run;
    }
}

void readLines(text_file::line_reader& reader, double* out, int32_t nR, int32_t nC,
               const double* rows, const double* cols) {
    int64_t line_number = 0;
    int32_t k = 0;
    const text_file::value_mode mode = text_file::current_value_mode();
    while (k < nR) {
        int64_t want = wanted(rows[k]);
        if (want <= line_number) {
            // Never matched: the file is read to its end, as a search would.
            while (text_file::skipline(reader)) {
            }
            fail("rowIndexOutOfRange", kRowRange);
        }
        for (; line_number + 1 < want; ++line_number)
            if (!text_file::skipline(reader)) fail("rowIndexOutOfRange", kRowRange);
        text_file::line_view line;
        if (!text_file::readline(reader, line)) fail("rowIndexOutOfRange", kRowRange);
        ++line_number;
        readRow(line, out, nR, nC, k, cols, mode);
        // A repeated row index takes the same line again.
        for (++k; k < nR && wanted(rows[k]) == line_number; ++k)
            for (int32_t m = 0; m < nC; ++m) {
                size_t at = static_cast<size_t>(k) + static_cast<size_t>(nR) * static_cast<size_t>(m);
                out[at] = out[at - 1];
            }
    }
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("text_slice", [&] {
        if (nrhs != 3) fail("wrongInputCount", kInputCount);
        text_file::line_reader reader;
        host::char_string name = host::string_of(prhs[0], "fileNameNotChar", kNotChar);
        if (host::cut_at_nul(prhs[0], name.get())) fail("fileNameNul", kNameNul);
        index_list rows = index_list_of(prhs[1]);
        index_list cols = index_list_of(prhs[2]);
        // An empty list gives the empty matrix of its shape, and no file is
        // opened.
        if (rows.count == 0 || cols.count == 0) {
            plhs[0] = mxCreateDoubleMatrix(rows.count, cols.count, mxREAL);
            return;
        }
        if (int64_t{rows.count} * cols.count > INT32_MAX) fail("tooLarge", kTooLarge);
        plhs[0] = mxCreateDoubleMatrix(rows.count, cols.count, mxREAL);
        double* out = mxGetPr(plhs[0]);
        if (!checkIncreasingOrder(rows.values, rows.count) ||
            !checkIncreasingOrder(cols.values, cols.count))
            fail("notIncreasing", kNotIncreasing);
        text_file::file_handle file = text_file::open_for_reading(name.get(), kCannotOpen);
        text_file::reader_start(reader, file.get());
        readLines(reader, out, rows.count, cols.count, rows.values, cols.values);
    });
}
