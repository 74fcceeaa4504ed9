// The failures of bed_slice: identifier reasons and messages.
#pragma once

#include "core/failure.h"
#include "modules/bed_info.h"

namespace snp {

inline constexpr failure_text kBedSliceFailures[] = {
    {failure::wrong_input_count, "wrongInputCount", "bed_slice takes three or four inputs"},
    {failure::too_many_outputs, "tooManyOutputs", "bed_slice gives one output"},
    {failure::not_real_double, "notRealDouble", "Index is not a real double array"},
    {failure::not_whole_row, "rowIndexNotWhole", "row index is not a whole number"},
    {failure::not_whole_column, "columnIndexNotWhole", "column index is not a whole number"},
    {failure::row_index_out_of_range, "rowIndexOutOfRange", "row index out of range"},
    {failure::column_index_out_of_range, "columnIndexOutOfRange", "column index out of range"},
    {failure::bad_count_option, "badCount", "COUNT must be 'A1' or 'A2'"},
    {failure::file_changed, "fileChanged", "file changed while reading"},
    SNP_BED_FILE_FAILURES,
};

}  // namespace snp
