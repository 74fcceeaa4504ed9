#include "python/src/errors.h"

namespace py = pybind11;

namespace snp::python {

namespace {
// snp_kernels.errors' factories, alive for the life of the process.
PyObject* make_error = nullptr;
PyObject* make_warning = nullptr;

// The name's bytes as os.fsdecode gives them: any bytes, UTF-8 or not.
py::object file_name(const std::string& name) {
    return py::module_::import("os").attr("fsdecode")(py::bytes(name));
}
}  // namespace

void register_errors() {
    py::module_ errors = py::module_::import("snp_kernels.errors");
    make_error = py::object(errors.attr("_from_host")).release().ptr();
    make_warning = py::object(errors.attr("_warn_from_host")).release().ptr();
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const module_error& e) {
            py::object no_file = py::none();
            py::object instance = py::reinterpret_borrow<py::object>(make_error)(
                kind_name(e.kind), e.message, e.identifier,
                e.sys_errno ? py::object(py::int_(e.sys_errno)) : py::object(py::none()),
                e.filename.empty() ? no_file : file_name(e.filename),
                e.detail.empty() ? py::object(py::none()) : py::object(py::str(e.detail)));
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(instance.ptr())), instance.ptr());
        }
    });
}

void show_warnings(const std::vector<std::pair<std::string, std::string>>& warnings) {
    for (const auto& w : warnings)
        py::reinterpret_borrow<py::object>(make_warning)(w.first, w.second);
}

}  // namespace snp::python
