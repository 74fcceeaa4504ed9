// bits_slice(PACKED, ROWS, COLS): the 0/1 values of a packed matrix (as made
// by text_to_bits) at the chosen rows and columns, as a
// numel(ROWS) x numel(COLS) uint8 matrix.
#pragma once

#include <vector>

#include "calls/inputs.h"
#include "files/packed_slice.h"

namespace snp::calls {

struct bits_slice {
    static constexpr const char* name = "bits_slice";
    enum { IN_PACKED, IN_ROWS, IN_COLS };

    static constexpr failure_text failures[] = {
        {failure::wrong_input_count, "wrongInputCount", "only support 3 parameters"},
        {failure::index_out_of_range, "indexOutOfRange", "Index out of range"},
        {failure::not_uint8, "notUint8", "Packed matrix is not a real uint8 array"},
        {failure::not_real_double, "notRealDouble", "Index is not a real double array"},
        {failure::too_large, "tooLarge", "Input has 2^31 or more rows, columns or indices"},
        {failure::result_too_large, "tooLarge", "Result has 2^31 or more elements"},
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() != 3) raise(failure::wrong_input_count);
        if (!v.is_uint8(IN_PACKED)) raise(failure::not_uint8);
        const int32_t P = extent32(v.rows(IN_PACKED), failure::too_large);
        const int32_t Q = extent32(v.cols(IN_PACKED), failure::too_large);
        // The indices are checked, then read as byte offsets: their values
        // must not change in between.
        const real_array rows = real_array_of(v, IN_ROWS, failure::too_large, values_use::checked);
        const real_array cols = real_array_of(v, IN_COLS, failure::too_large, values_use::checked);

        files::checkRange(rows.values, rows.count, P);
        files::checkRange(cols.values, cols.count, int64_t{8} * Q);
        // Every extent is a signed 32-bit count, the result's too.
        if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::result_too_large);

        std::vector<int32_t> row0(static_cast<size_t>(rows.count));
        files::zero_based_rows(rows.values, rows.count, row0.data());
        uint8_t* out = v.create_bytes(0, rows.count, cols.count);
        const uint8_t* packed = v.bytes(IN_PACKED);
        v.compute([&] {
            files::slice_packed(packed, P, row0.data(), rows.count, cols.values, cols.count, out);
        });
    }
};

}  // namespace snp::calls
