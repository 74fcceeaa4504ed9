// snp_kernels._kernels: the nine calls over the project's kernels.
#include <pybind11/pybind11.h>

#include <string>

#include "python/src/calls.h"
#include "python/src/docstrings.h"
#include "python/src/errors.h"
#include "python/src/interrupt.h"

namespace py = pybind11;
using namespace snp::python;

namespace {

const char* with_arrays(const char* text) {
    // Kept for the life of the process, as the docstrings must be.
    return (new std::string(std::string(text) + doc::kArrays))->c_str();
}

}  // namespace

PYBIND11_MODULE(_kernels, m) {
    m.doc() = "The nine kernels of snp_kernels (see the package help).";
    register_errors(m);
    install_interrupt_probe();
    m.def("lse_combine", &lse_combine, with_arrays(doc::lse_combine));
    m.def("allele_cost", &allele_cost, with_arrays(doc::allele_cost));
    m.def("allele_slope", &allele_slope, py::arg("nargout") = 2, with_arrays(doc::allele_slope));
    m.def("hmm_smooth", &hmm_smooth, py::arg("nargout") = 4, with_arrays(doc::hmm_smooth));
    m.def("hmm_decode", &hmm_decode, py::arg("nargout") = 2, with_arrays(doc::hmm_decode));
    m.def("text_slice", &text_slice, with_arrays(doc::text_slice));
    m.def("text_to_bits", &text_to_bits, with_arrays(doc::text_to_bits));
    m.def("bits_slice", &bits_slice, with_arrays(doc::bits_slice));
    m.def("text_dump", &text_dump, with_arrays(doc::text_dump));
}
