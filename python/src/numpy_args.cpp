#include "python/src/numpy_args.h"

#include <cstring>
#include <limits>

namespace snp::python {

namespace {

// Held for the life of the process: a static py::object would be released
// after the interpreter has gone.
py::module_& numpy() {
    static py::module_* np = new py::module_(py::module_::import("numpy"));
    return *np;
}

// np.asarray; false for what NumPy cannot make an array of (ragged lists).
bool to_array(py::handle obj, py::array* out) {
    if (py::isinstance<py::array>(obj)) {
        *out = py::reinterpret_borrow<py::array>(obj);
        return true;
    }
    try {
        *out = numpy().attr("asarray")(obj);
        return true;
    } catch (const py::error_already_set&) {
        return false;
    }
}

// Saturating product of the trailing extents: a zero-size array may name
// extents whose product exceeds 64 bits; anything this large is refused.
int64_t trailing_product(const py::array& a) {
    constexpr int64_t kCap = int64_t{1} << 62;
    int64_t p = 1;
    for (py::ssize_t d = 1; d < a.ndim(); ++d) {
        const int64_t e = a.shape(d);
        if (e == 0) return 0;
        p = (p > kCap / e) ? kCap : p * e;
    }
    return p;
}

void extents(const py::array& a, int64_t* rows, int64_t* cols) {
    if (a.ndim() == 0) {
        *rows = *cols = 1;
    } else if (a.ndim() == 1) {
        *rows = 1;
        *cols = a.shape(0);
    } else {
        *rows = a.shape(0);
        *cols = trailing_product(a);
    }
}

// Every element of a 64-bit integer array converts to a double and back.
template <class T>
bool exact_in_double(const py::array& a) {
    py::array c = numpy().attr("ascontiguousarray")(a);
    const T* v = static_cast<const T*>(c.data());
    const py::ssize_t n = c.size();
    constexpr double top = std::numeric_limits<T>::max() / 2 * 2.0;  // 2^63 or 2^64
    for (py::ssize_t k = 0; k < n; ++k) {
        const double d = static_cast<double>(v[k]);
        if (!(d < top) || static_cast<T>(d) != v[k]) return false;
    }
    return true;
}

bool lossless_to_double(const py::array& a) {
    const py::dtype dt = a.dtype();
    const char kind = dt.kind();
    const py::ssize_t size = dt.itemsize();
    if (kind == 'b') return true;
    if (kind == 'f') return size <= 8;
    if (kind == 'i') return size <= 4 || (size == 8 && exact_in_double<int64_t>(a));
    if (kind == 'u') return size <= 4 || (size == 8 && exact_in_double<uint64_t>(a));
    return false;
}

bool column_major(const py::array& a) {
    return (a.flags() & py::array::f_style) != 0;
}

template <class T>
bool read_as(py::handle obj, py::array* keep, const T** data, int64_t* rows, int64_t* cols,
             bool (*accept)(const py::array&)) {
    py::array a;
    if (!to_array(obj, &a) || !accept(a)) return false;
    const py::dtype want = py::dtype::of<T>();
    if (!a.dtype().equal(want) || !column_major(a))
        a = numpy().attr("array")(a, py::arg("dtype") = want, py::arg("order") = "F");
    *keep = a;
    *data = static_cast<const T*>(a.data());
    extents(a, rows, cols);
    return true;
}

bool is_uint8(const py::array& a) {
    return a.dtype().equal(py::dtype::of<uint8_t>());
}

}  // namespace

bool as_dense(py::handle obj, dense* out) {
    return read_as<double>(obj, &out->keep, &out->data, &out->rows, &out->cols, lossless_to_double);
}

bool as_packed(py::handle obj, packed* out) {
    return read_as<uint8_t>(obj, &out->keep, &out->data, &out->rows, &out->cols, is_uint8);
}

bool first_number(py::handle obj, double* value) {
    py::array a;
    if (!to_array(obj, &a) || a.size() == 0) return false;
    const char kind = a.dtype().kind();
    if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f') return false;
    // Element (0, 0, ...) is the first in either order.
    py::array first = numpy().attr("ravel")(a, py::arg("order") = "K");
    *value = py::float_(first[py::int_(0)]);
    return true;
}

bool as_text(py::handle obj, std::string* out) {
    const bool text = py::isinstance<py::str>(obj) || py::isinstance<py::bytes>(obj) ||
                      py::hasattr(obj, "__fspath__");
    if (!text) return false;
    py::bytes b = py::module_::import("os").attr("fsencode")(obj);
    *out = static_cast<std::string>(b);
    return true;
}

bool is_record(py::handle obj) {
    static py::object* mapping =
        new py::object(py::module_::import("collections.abc").attr("Mapping"));
    return py::isinstance(obj, *mapping);
}

py::array_t<double, py::array::f_style> zeros(int64_t rows, int64_t cols) {
    py::array_t<double, py::array::f_style> a({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(cols)});
    if (a.size() > 0) std::memset(a.mutable_data(), 0, sizeof(double) * static_cast<size_t>(a.size()));
    return a;
}

py::array_t<uint8_t, py::array::f_style> zeros_u8(int64_t rows, int64_t cols) {
    py::array_t<uint8_t, py::array::f_style> a({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(cols)});
    if (a.size() > 0) std::memset(a.mutable_data(), 0, static_cast<size_t>(a.size()));
    return a;
}

bool fits_int32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace snp::python
