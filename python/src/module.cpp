// snp_kernels._kernels: the nine calls over the project's kernels.
#include <pybind11/pybind11.h>

#include <string>

#include "python/src/calls.h"
#include "python/src/docstrings.h"
#include "python/src/errors.h"
#include "python/src/interrupt.h"
#include "python/src/tables.h"

namespace py = pybind11;
using namespace snp::python;

namespace {

// The help text, the module's errors as its table gives them (the same rows
// the Octave module raises), and the array rules.
template <std::size_t N>
const char* documented(const char* text, const char* module, const snp::failure_text (&table)[N]) {
    std::string s(text);
    s += "\nErrors (message, identifier):\n";
    for (const snp::failure_text& row : table) {
        std::string message(row.message);
        if (!message.empty() && message.back() == '\n') message.pop_back();
        s += "  \"" + message + "\"  " + module + ":" + row.reason + "\n";
    }
    s += doc::kArrays;
    // Kept for the life of the process, as the docstrings must be.
    return (new std::string(std::move(s)))->c_str();
}

}  // namespace

PYBIND11_MODULE(_kernels, m) {
    m.doc() = "The nine kernels of snp_kernels (see the package help).";
    register_errors();
    install_interrupt_probe();
    m.def("lse_combine", &lse_combine, documented(doc::lse_combine, "lse_combine", snp::kLseCombineFailures));
    m.def("allele_cost", &allele_cost, documented(doc::allele_cost, "allele_cost", snp::kAlleleCostFailures));
    m.def("allele_slope", &allele_slope, py::arg("nargout") = 2, documented(doc::allele_slope, "allele_slope", snp::kAlleleSlopeFailures));
    m.def("hmm_smooth", &hmm_smooth, py::arg("nargout") = 4, documented(doc::hmm_smooth, "hmm_smooth", snp::kHmmSmoothFailures));
    m.def("hmm_decode", &hmm_decode, py::arg("nargout") = 2, documented(doc::hmm_decode, "hmm_decode", snp::kHmmDecodeFailures));
    m.def("text_slice", &text_slice, documented(doc::text_slice, "text_slice", snp::kTextSliceFailures));
    m.def("text_to_bits", &text_to_bits, documented(doc::text_to_bits, "text_to_bits", snp::kTextToBitsFailures));
    m.def("bits_slice", &bits_slice, documented(doc::bits_slice, "bits_slice", snp::kBitsSliceFailures));
    m.def("text_dump", &text_dump, documented(doc::text_dump, "text_dump", snp::kTextDumpFailures));
    m.def("bed_info", &bed_info, documented(doc::bed_info, "bed_info", snp::kBedInfoFailures));
    m.def("bed_slice", &bed_slice, documented(doc::bed_slice, "bed_slice", snp::kBedSliceFailures));
    m.def("vcf_slice", &vcf_slice, documented(doc::vcf_slice, "vcf_slice", snp::kVcfSliceFailures));
}
