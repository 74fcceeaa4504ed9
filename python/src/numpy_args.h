// NumPy inputs as the kernels read them. Float64 (uint8 for packed
// matrices) arrays in column-major order are read in place; any other
// layout, and any dtype that float64 holds exactly (bool, integers up to
// 32 bits, float16/32, 64-bit integers whose values all convert exactly),
// is converted once. Everything else is refused by the caller with the
// module's own message: these helpers only say whether the input fits.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace snp::python {

namespace py = pybind11;

// An input seen as the Octave host sees it: rows are the first extent,
// columns the product of all others (a 1-d array is one row, a 0-d array
// 1 x 1). Extents are 64-bit here; the callers check that they fit.
struct dense {
    py::array keep;  // the caller's array, or the one converted copy
    const double* data = nullptr;
    int64_t rows = 0;
    int64_t cols = 0;
};

struct packed {
    py::array keep;
    const uint8_t* data = nullptr;
    int64_t rows = 0;
    int64_t cols = 0;
};

bool as_dense(py::handle obj, dense* out);
bool as_packed(py::handle obj, packed* out);

// The first element of a non-empty array of real numbers (or a Python or
// NumPy number), as a double: what a count or a flag reads.
bool first_number(py::handle obj, double* value);

// A file name or a format: str (UTF-8, as the file system encodes it),
// bytes or an os.PathLike; false for anything else.
bool as_text(py::handle obj, std::string* out);

// A dict-like record (collections.abc.Mapping), the counterpart of a struct.
bool is_record(py::handle obj);

// A new float64 or uint8 array in column-major order, zero-filled.
py::array_t<double, py::array::f_style> zeros(int64_t rows, int64_t cols);
py::array_t<uint8_t, py::array::f_style> zeros_u8(int64_t rows, int64_t cols);

bool fits_int32(int64_t v);

}  // namespace snp::python
