// snp_kernels._kernels: one call per module of the registry, each its
// contract over the NumPy view.
#include <pybind11/pybind11.h>

#include <string>

#include "python/src/docstrings.h"
#include "python/src/errors.h"
#include "python/src/interrupt.h"
#include "python/src/python_call.h"
#include "snp_python_calls.h"

namespace py = pybind11;

namespace {

// The help text, the module's errors as its table gives them (the same rows
// the Octave module raises), and the array rules.
template <std::size_t N>
const char* documented(const char* text, const char* module, const snp::failure_text (&table)[N]) {
    std::string s(text);
    s += "\nErrors (message, identifier):\n";
    auto add = [&](const snp::failure_text& row) {
        std::string message(row.message);
        if (!message.empty() && message.back() == '\n') message.pop_back();
        s += "  \"" + message + "\"  " + module + ":" + row.reason + "\n";
    };
    for (const snp::failure_text& row : table) add(row);
    for (const snp::failure_text& row : snp::kCoreFailures) add(row);
    s += snp::python::doc::kArrays;
    // Kept for the life of the process, as the docstrings must be.
    return (new std::string(std::move(s)))->c_str();
}

// outputs: what the contract is asked for; with takes_nargout, the default
// of the keyword nargout.
template <class Call>
void define(py::module_& m, const char* doc, bool takes_nargout, int outputs) {
    const char* text = documented(doc, Call::name, Call::failures);
    if (takes_nargout) {
        m.def(Call::name, [](const py::args& args, int nargout) {
            return snp::python::run_call<Call>(args, nargout, true);
        }, py::arg("nargout") = outputs, text);
    } else {
        m.def(Call::name, [outputs](const py::args& args) {
            return snp::python::run_call<Call>(args, outputs, false);
        }, text);
    }
}

}  // namespace

PYBIND11_MODULE(_kernels, m) {
    m.doc() = "The kernels of snp_kernels (see the package help).";
    snp::python::register_errors();
    snp::python::install_interrupt_probe();
    py::list names;
#define SNP_PYTHON_CALL(name, takes_nargout, outputs)                              \
    define<snp::calls::name>(m, snp::python::doc::name, takes_nargout, outputs); \
    names.append(#name);
    SNP_PYTHON_CALLS
#undef SNP_PYTHON_CALL
    // The registry's list, in its order: the package exports these.
    m.attr("CALLS") = py::tuple(names);
}
