#include "python/src/errors.h"

namespace py = pybind11;

namespace snp::python {

namespace {
// Classes of snp_kernels.errors, alive for the life of the process.
PyObject* classes[4] = {nullptr, nullptr, nullptr, nullptr};
}  // namespace

error_kind kind_of(failure code) {
    switch (code) {
        case failure::out_of_memory: return error_kind::memory;
        case failure::interrupted: return error_kind::interrupt;
        case failure::cannot_open:
        case failure::read_error:
        case failure::line_too_long:
        case failure::nul_in_line:
        case failure::empty_row:
        case failure::different_columns:
        case failure::file_changed:
        case failure::write_failed:
        case failure::pipe_closed:
        case failure::disk_full:
        case failure::file_too_large:
        case failure::write_io_error:
        case failure::no_bed_magic:
        case failure::bed_sample_major:
        case failure::bed_is_pgen:
        case failure::bed_size_mismatch:
        case failure::fam_missing:
        case failure::bim_missing:
        case failure::vcf_unreadable:
        case failure::multi_allelic:
        case failure::no_gt_field:
        case failure::no_ds_field:
        case failure::region_needs_index: return error_kind::file;
        default: return error_kind::argument;
    }
}

void register_errors() {
    py::module_ errors = py::module_::import("snp_kernels.errors");
    const char* names[] = {"ArgumentError", "FileError", "OutOfMemory", "Interrupted"};
    for (int k = 0; k < 4; ++k) {
        py::object cls = errors.attr(names[k]);
        classes[k] = cls.inc_ref().ptr();
    }
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const module_error& e) {
            PyObject* cls = classes[static_cast<int>(e.kind)];
            py::object instance = py::reinterpret_borrow<py::object>(cls)(e.message, e.identifier);
            PyErr_SetObject(cls, instance.ptr());
        }
    });
}

}  // namespace snp::python
