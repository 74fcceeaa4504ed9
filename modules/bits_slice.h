// The failures of bits_slice: identifier reasons and messages.
#pragma once

#include "core/failure.h"

namespace snp {

inline constexpr failure_text kBitsSliceFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "only support 3 parameters"},
    {failure::index_out_of_range, "indexOutOfRange", "Index out of range"},
    {failure::not_uint8, "notUint8", "Packed matrix is not a real uint8 array"},
    {failure::not_real_double, "notRealDouble", "Index is not a real double array"},
    {failure::too_large, "tooLarge", "Input has 2^31 or more rows, columns or indices"},
    {failure::result_too_large, "tooLarge", "Result has 2^31 or more elements"},
};

}  // namespace snp
