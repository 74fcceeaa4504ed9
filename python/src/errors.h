// How a failed call reaches Python: the module's fixed message, its
// identifier "<module>:<reason>" and the kind its table gives the failure
// (with the system's error number and the file's name where known), made
// into an exception by snp_kernels.errors. Kernels raise typed codes; the
// module's table gives the text, exactly as the Octave module shows it.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"

namespace snp::python {

// What the translator turns into a Python exception.
struct module_error {
    failure_kind kind;
    std::string identifier;
    std::string message;
    int sys_errno;         // 0: none known
    std::string filename;  // empty: no file
};

// Loads the error factory; called once when the extension is imported.
void register_errors();

// The row of the module's table for a failure, as a module_error.
template <std::size_t N>
[[noreturn]] void throw_row(const char* module, const failure_text (&table)[N],
                            const failure_error& f, const std::string& file) {
    const failure_text* row = find_failure(table, f.code);
    if (!row)
        throw module_error{failure_kind::argument, std::string(module) + ":internal",
                           "internal error", 0, std::string()};
    const bool on_file = row->kind == failure_kind::file || row->kind == failure_kind::content;
    std::string message = row->message;
    if (f.where[0]) message += std::string(": ") + f.where;
    throw module_error{row->kind, std::string(module) + ":" + row->reason, message,
                       f.sys_errno, on_file ? file : std::string()};
}

// Raises each warning "<module>:<reason>" through Python's warnings module.
void show_warnings(const std::vector<std::pair<std::string, std::string>>& warnings);

}  // namespace snp::python
