// The nine calls of the extension, each taking the positional arguments as
// the Octave module takes its inputs (their count is part of what the
// module checks) and, where Octave looks at the number of requested
// outputs, that number as nargout.
#pragma once

#include <pybind11/pybind11.h>

namespace snp::python {

namespace py = pybind11;

py::object lse_combine(const py::args& args);
py::object allele_cost(const py::args& args);
py::object allele_slope(const py::args& args, int nargout);
py::object hmm_smooth(const py::args& args, int nargout);
py::object hmm_decode(const py::args& args, int nargout);
py::object text_slice(const py::args& args);
py::object text_to_bits(const py::args& args);
py::object bits_slice(const py::args& args);
py::object text_dump(const py::args& args);
py::object bed_info(const py::args& args);
py::object bed_slice(const py::args& args);
py::object vcf_slice(const py::args& args);

}  // namespace snp::python
