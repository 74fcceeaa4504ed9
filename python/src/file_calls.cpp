// text_slice, text_to_bits, bits_slice, text_dump.
#include "python/src/calls.h"

namespace snp::python {

py::object text_slice(const py::args&) { throw py::value_error("not yet"); }
py::object text_to_bits(const py::args&) { throw py::value_error("not yet"); }
py::object bits_slice(const py::args&) { throw py::value_error("not yet"); }
py::object text_dump(const py::args&) { throw py::value_error("not yet"); }

}  // namespace snp::python
