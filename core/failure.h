// The one way kernels and argument checks report a failure: a typed code.
// Kernels know nothing of messages; each module maps the codes it can raise
// to its fixed identifier reason, message and kind in one table (in its
// contract, calls/<name>.h), and the host adapter raises them.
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
    // Genotype files: PLINK .bed and VCF/BCF.
    not_whole_row,
    not_whole_column,
    bad_count_option,
    no_bed_magic,
    bed_sample_major,
    bed_is_pgen,
    bed_size_mismatch,
    fam_missing,
    bim_missing,
    vcf_unreadable,
    no_htslib,
    sample_index_out_of_range,
    record_index_out_of_range,
    not_whole_sample,
    not_whole_record,
    multi_allelic,
    no_gt_field,
    no_ds_field,
    bad_field_option,
    region_needs_index,
    region_not_found,
    region_nul,
};

// What is thrown; caught only by the host adapters. sys_errno is the
// system's error number where the failure came from a system call (0
// otherwise), for the hosts that can show it. A failure found at a place
// in a file's data may name it (where, e.g. "chr1:12345"): the hosts show
// the fixed message, ": " and that text.
struct failure_error {
    failure code;
    int sys_errno = 0;
    char where[64] = {0};
};

[[noreturn]] inline void raise(failure code) { throw failure_error{code, 0}; }
[[noreturn]] inline void raise(failure code, int sys_errno) { throw failure_error{code, sys_errno}; }

// What kind of fault a failure is, for hosts whose errors have classes
// (Python): a refused argument, a file that cannot be opened, read or
// written (with the system's error number where known), a file whose
// content is no valid table, memory, a user interrupt.
enum class failure_kind : uint8_t { argument, file, content, memory, interrupt };

inline constexpr const char* kind_name(failure_kind k) {
    switch (k) {
        case failure_kind::argument: return "argument";
        case failure_kind::file: return "file";
        case failure_kind::content: return "content";
        case failure_kind::memory: return "memory";
        case failure_kind::interrupt: return "interrupt";
    }
    return "argument";
}

[[noreturn]] inline void raise_at(failure code, const char* where) {
    failure_error f{code, 0};
    std::size_t i = 0;
    for (; where && where[i] && i + 1 < sizeof f.where; ++i) f.where[i] = where[i];
    f.where[i] = '\0';
    throw f;
}

// One row of a module's table: the code, the identifier suffix
// ("<module>:<reason>"), the fixed message, shown exactly, and its kind.
struct failure_text {
    failure code;
    const char* reason;
    const char* message;
    failure_kind kind = failure_kind::argument;
};

// Rows every module shares (failures of the core itself).
inline constexpr failure_text kCoreFailures[] = {
    {failure::out_of_memory, "outOfMemory", "Out of memory", failure_kind::memory},
    {failure::array_too_large, "arrayTooLarge", "Array too large", failure_kind::memory},
    {failure::interrupted, "interrupted", "Interrupted by the user", failure_kind::interrupt},
};

// The owned matrices and the random draws of the core are used by tests
// only; no module can meet their failures, so no module's table has them.
inline constexpr failure_text kTestOnlyFailures[] = {
    {failure::index_out_of_bound, "indexOutOfBound", "Index out of bound"},
    {failure::no_category, "noCategory", "mnrnd needs at least one category"},
    {failure::no_positive_weight, "noPositiveWeight", "mnrnd needs weights with a positive total"},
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
