// The argument view (calls/argument_view.h) over Python objects: NumPy
// arrays, sequences, numbers, str/bytes/os.PathLike, mappings. float64
// (uint8 for packed matrices) arrays in column-major order are read in
// place; other layouts, and dtypes that float64 holds exactly (bool,
// integers up to 32 bits, float16/32, 64-bit integers whose values all
// convert exactly), are converted once, and only after the contract has
// checked their extents. An array is seen as the MEX host sees it: rows
// are its first extent, columns the product of the others (a 1-d array is
// one row, a 0-d array 1 x 1).
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "calls/argument_view.h"
#include "core/failure.h"

namespace snp::python {

namespace py = pybind11;

class numpy_view {
public:
    // nargout: the outputs the contract is asked for.
    numpy_view(const char* module, const py::args& args, int nargout);

    int inputs() const { return nrhs_; }
    int outputs() const { return nargout_; }

    bool is_real_double(calls::arg a);
    bool is_uint8(calls::arg a);
    bool is_record(calls::arg a);
    calls::arg field(calls::arg a, const char* name);
    bool number(calls::arg a, double* value);
    calls::text_status text(calls::arg a, std::string* out);
    int64_t rows(calls::arg a);
    int64_t cols(calls::arg a);
    const double* doubles(calls::arg a);
    const double* checked_doubles(calls::arg a);
    const uint8_t* bytes(calls::arg a);
    void note_file(const std::string& name) { file_ = name; }

    double* create_doubles(int slot, int64_t rows, int64_t cols);
    uint8_t* create_bytes(int slot, int64_t rows, int64_t cols);
    void create_texts(int slot, const std::vector<std::string>& texts);

    void warn(const char* reason, const char* text);

    // The kernel runs with the GIL released: it reads only what the view
    // handed out, which the view keeps alive (checked values as copies of
    // their own, so that no other thread can change them meanwhile).
    template <class Fn>
    void compute(Fn&& fn) {
        py::gil_scoped_release nogil;
        fn();
    }

    // The results: None when the call made none, the one result, or a
    // tuple of them in slot order.
    py::object result() const;
    // Results made, counted from slot 0.
    int filled() const;

    const std::string& file() const { return file_; }
    // Warnings of the call, "<module>:<reason>" and text, shown once it has
    // succeeded.
    const std::vector<std::pair<std::string, std::string>>& warnings() const { return warnings_; }

private:
    struct input {
        explicit input(py::object o) : object(std::move(o)) {}
        py::object object;
        py::object array;   // np.asarray of it, once asked for (null: none)
        bool as_array = false;
        py::object values;  // its float64/uint8 column-major form
        py::object copy;    // a copy of its own, for checked values
    };
    input& at(calls::arg a) { return inputs_[static_cast<size_t>(a)]; }
    bool has_array(calls::arg a);
    py::array array_of(calls::arg a);
    py::array values_of(calls::arg a, const py::dtype& want);

    const char* module_;
    int nrhs_;
    int nargout_;
    std::vector<input> inputs_;  // the positional inputs, then fields asked for
    std::vector<py::object> results_;
    std::string file_;
    std::vector<std::pair<std::string, std::string>> warnings_;
};

}  // namespace snp::python
