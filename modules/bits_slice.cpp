// bits_slice(PACKED, ROWS, COLS): the 0/1 values of a packed matrix (as made
// by text_to_bits) at the chosen rows and columns, as a
// numel(ROWS) x numel(COLS) uint8 matrix.
#include <cstdint>
#include <vector>

#include "files/packed_slice.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

constexpr const char* kInputCount = "only support 3 parameters";
constexpr const char* kOutOfRange = "Index out of range";
constexpr const char* kNotUint8 = "Packed matrix is not a real uint8 array";
constexpr const char* kNotDouble = "Index is not a real double array";
constexpr const char* kTooLarge = "Input has 2^31 or more rows, columns or indices";

struct index_list {
    const double* values;
    int32_t rows, cols, count;
};

index_list indices_of(const mxArray* a) {
    if (!host::is_real_double(a)) fail("notRealDouble", kNotDouble);
    const int32_t m = host::rows32(a, "tooLarge", kTooLarge);
    const int32_t n = host::cols32(a, "tooLarge", kTooLarge);
    if (int64_t{m} * n > INT32_MAX) fail("tooLarge", kTooLarge);
    return {m > 0 && n > 0 ? mxGetPr(a) : nullptr, m, n, m * n};
}

// Written so that NaN fails too; values that pass convert to integers
// without overflow.
void checkRange(const double* values, int32_t rows, int32_t cols, int64_t bound) {
    const int64_t count = int64_t{rows} * cols;
    const double top = static_cast<double>(bound);
    for (int64_t k = 0; k < count; ++k)
        if (!(values[k] >= 1.0 && values[k] <= top)) fail("indexOutOfRange", kOutOfRange);
}

void slice(mxArray* plhs[], const mxArray* packed_in, const mxArray* rows_in,
           const mxArray* cols_in) {
    if (!mxIsUint8(packed_in) || mxIsComplex(packed_in)) fail("notUint8", kNotUint8);
    const int32_t P = host::rows32(packed_in, "tooLarge", kTooLarge);
    const int32_t Q = host::cols32(packed_in, "tooLarge", kTooLarge);
    const index_list rows = indices_of(rows_in);
    const index_list cols = indices_of(cols_in);

    checkRange(rows.values, rows.rows, rows.cols, P);
    checkRange(cols.values, cols.rows, cols.cols, int64_t{8} * Q);

    std::vector<int32_t> row0(static_cast<size_t>(rows.count));
    zero_based_rows(rows.values, rows.count, row0.data());

    plhs[0] = mxCreateNumericMatrix(rows.count, cols.count, mxUINT8_CLASS, mxREAL);
    if (rows.count == 0 || cols.count == 0) return;
    slice_packed(static_cast<const uint8_t*>(mxGetData(packed_in)), P, row0.data(), rows.count,
                 cols.values, cols.count, static_cast<uint8_t*>(mxGetData(plhs[0])));
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("bits_slice", [&] {
        if (nrhs != 3) fail("wrongInputCount", kInputCount);
        slice(plhs, prhs[0], prhs[1], prhs[2]);
    });
}
