// bits_slice(PACKED, ROWS, COLS): the 0/1 values of a packed matrix (as made
// by text_to_bits) at the chosen rows and columns, as a
// numel(ROWS) x numel(COLS) uint8 matrix.
#include "modules/bits_slice.h"

#include <cstdint>
#include <vector>

#include "files/packed_slice.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace snp;
    host::run_entry("bits_slice", kBitsSliceFailures, [&] {
        if (nrhs != 3) raise(failure::wrong_input_count);
        const mxArray* packed = prhs[0];
        if (!mxIsUint8(packed) || mxIsComplex(packed)) raise(failure::not_uint8);
        const int32_t P = host::extent32(host::rows_of(packed), failure::too_large);
        const int32_t Q = host::extent32(host::cols_of(packed), failure::too_large);
        const host::real_array rows = host::real_array_of(prhs[1], failure::too_large);
        const host::real_array cols = host::real_array_of(prhs[2], failure::too_large);

        files::checkRange(rows.values, rows.count, P);
        files::checkRange(cols.values, cols.count, int64_t{8} * Q);
        // Every extent is a signed 32-bit count, the result's too.
        if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::result_too_large);

        std::vector<int32_t> row0(static_cast<size_t>(rows.count));
        files::zero_based_rows(rows.values, rows.count, row0.data());
        plhs[0] = mxCreateNumericMatrix(static_cast<mwSize>(rows.count), static_cast<mwSize>(cols.count),
                                         mxUINT8_CLASS, mxREAL);
        files::slice_packed(static_cast<const uint8_t*>(mxGetData(packed)), P, row0.data(),
                            rows.count, cols.values, cols.count,
                            static_cast<uint8_t*>(mxGetData(plhs[0])));
    });
}
