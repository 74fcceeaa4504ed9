// The one way kernels and argument checks report a failure: a typed code.
// Kernels know nothing of messages; each module maps the codes it can raise
// to its fixed identifier reason and message in one table (its
// modules/<name>.h), and the host adapter raises them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace snp {

enum class failure : uint8_t {
    // Core: any module can meet these.
    out_of_memory,
    array_too_large,
    index_out_of_bound,
    no_category,
    no_positive_weight,
    interrupted,
    // Argument checks.
    wrong_input_count,
    wrong_output_count,
    too_few_inputs,
    too_many_outputs,
    missing_param_fields,
    not_feasible,
    wrong_genotype,
    not_real_double,
    not_real_number,
    out_of_range,
    dimension_mismatch,
    too_large,
    not_array,
    not_char,
    name_nul,
    format_not_char,
    format_nul,
    not_increasing,
    row_index_out_of_range,
    column_index_out_of_range,
    index_out_of_range,
    // Files.
    cannot_open,
    read_error,
    line_too_long,
    nul_in_line,
    empty_row,
    different_columns,
    file_changed,
    write_failed,
    pipe_closed,
    disk_full,
    file_too_large,
    write_io_error,
    // Number formats of text_dump.
    format_too_long,
    format_no_conversion,
    format_many_conversions,
    format_bad_conversion,
    format_too_wide,
    // Appended by the file modules.
    not_uint8,
    result_too_large,
    bad_gzip,
};

// What is thrown; caught only by the host adapters.
struct failure_error {
    failure code;
};

[[noreturn]] inline void raise(failure code) { throw failure_error{code}; }

// One row of a module's table: the code, the identifier suffix
// ("<module>:<reason>") and the fixed message, shown exactly.
struct failure_text {
    failure code;
    const char* reason;
    const char* message;
};

// Rows every module shares (failures of the core itself).
inline constexpr failure_text kCoreFailures[] = {
    {failure::out_of_memory, "outOfMemory", "Out of memory"},
    {failure::array_too_large, "arrayTooLarge", "Array too large"},
    {failure::index_out_of_bound, "indexOutOfBound", "Index out of bound"},
    {failure::no_category, "noCategory", "mnrnd needs at least one category"},
    {failure::no_positive_weight, "noPositiveWeight", "mnrnd needs weights with a positive total"},
    {failure::interrupted, "interrupted", "Interrupted by the user"},
};

// The module's row for a code, else the shared core row, else null.
template <std::size_t N>
constexpr const failure_text* find_failure(const failure_text (&table)[N], failure code) {
    for (const failure_text& row : table)
        if (row.code == code) return &row;
    for (const failure_text& row : kCoreFailures)
        if (row.code == code) return &row;
    return nullptr;
}

}  // namespace snp
