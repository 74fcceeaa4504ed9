// How a failed call reaches Python: the module's fixed message and its
// identifier "<module>:<reason>", raised as the exception class of its kind
// (snp_kernels.errors). Kernels raise typed codes; the module's table gives
// the text, exactly as the Octave module shows it.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <new>
#include <string>

#include "core/failure.h"
#include "python/src/interrupt.h"

namespace snp::python {

enum class error_kind { argument, file, memory, interrupt };

// What the translator turns into a Python exception.
struct module_error {
    error_kind kind;
    std::string identifier;
    std::string message;
};

error_kind kind_of(failure code);

// Loads the exception classes; called once when the extension is imported.
void register_errors();

template <std::size_t N>
[[noreturn]] void throw_row(const char* module, const failure_text (&table)[N], failure code,
                            const char* where = "") {
    const failure_text* row = find_failure(table, code);
    if (!row) throw module_error{error_kind::argument, std::string(module) + ":internal", "internal error"};
    std::string message = row->message;
    if (where[0]) message += std::string(": ") + where;
    throw module_error{kind_of(code), std::string(module) + ":" + row->reason, message};
}

// Runs one call's body and turns every failure of ours into a module_error.
// Python's own exceptions (raised while reading arguments) pass untouched.
template <std::size_t N, class Body>
auto run_call(const char* module, const failure_text (&table)[N], Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const failure_error& f) {
        if (f.code == failure::interrupted) rethrow_handler_exception();
        throw_row(module, table, f.code, f.where);
    } catch (const std::bad_alloc&) {
        throw_row(module, table, failure::out_of_memory);
    }
}

}  // namespace snp::python
