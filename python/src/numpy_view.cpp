#include "python/src/numpy_view.h"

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

// NumPy's MemoryError is the call's out-of-memory failure, with the
// module's identifier; any other Python error stays what it is.
[[noreturn]] void rethrow_numpy(py::error_already_set& e) {
    if (e.matches(PyExc_MemoryError)) raise(failure::out_of_memory);
    throw;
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

// Every element of a 64-bit integer array converts to a double and back,
// read where it lies (no copy: the extents are not checked yet).
template <class T>
bool exact_in_double(const py::array& a) {
    if (a.size() == 0) return true;
    if (!a.dtype().attr("isnative").cast<bool>()) {
        py::array c = numpy().attr("ascontiguousarray")(a, py::arg("dtype") = py::dtype::of<T>());
        return exact_in_double<T>(c);
    }
    constexpr double top = std::numeric_limits<T>::max() / 2 * 2.0;  // 2^63 or 2^64
    const py::ssize_t nd = a.ndim();
    std::vector<py::ssize_t> index(static_cast<size_t>(nd), 0);
    const char* base = static_cast<const char*>(a.data());
    for (;;) {
        py::ssize_t offset = 0;
        for (py::ssize_t d = 0; d < nd; ++d) offset += index[static_cast<size_t>(d)] * a.strides(d);
        T v;
        std::memcpy(&v, base + offset, sizeof v);
        const double x = static_cast<double>(v);
        if (!(x < top) || static_cast<T>(x) != v) return false;
        py::ssize_t d = nd - 1;
        while (d >= 0 && ++index[static_cast<size_t>(d)] == a.shape(d)) index[static_cast<size_t>(d--)] = 0;
        if (d < 0) return true;
    }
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

template <class T>
py::array_t<T, py::array::f_style> zeros_of(int64_t rows, int64_t cols) {
    try {
        py::array_t<T, py::array::f_style> a(
            {static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(cols)});
        if (a.size() > 0) std::memset(a.mutable_data(), 0, sizeof(T) * static_cast<size_t>(a.size()));
        return a;
    } catch (py::error_already_set& e) {
        rethrow_numpy(e);
    }
}

}  // namespace

numpy_view::numpy_view(const char* module, const py::args& args, int nargout)
    : module_(module), nrhs_(static_cast<int>(args.size())), nargout_(nargout) {
    inputs_.reserve(args.size() + 8);
    for (py::handle h : args) inputs_.emplace_back(py::reinterpret_borrow<py::object>(h));
}

// np.asarray, once; false for what NumPy cannot make an array of (ragged
// lists).
bool numpy_view::has_array(calls::arg a) {
    input& in = at(a);
    if (!in.as_array) {
        in.as_array = true;
        if (py::isinstance<py::array>(in.object)) {
            in.array = in.object;
        } else {
            try {
                in.array = numpy().attr("asarray")(in.object);
            } catch (py::error_already_set& e) {
                if (e.matches(PyExc_MemoryError)) raise(failure::out_of_memory);
            }
        }
    }
    return static_cast<bool>(in.array);
}

py::array numpy_view::array_of(calls::arg a) {
    return py::reinterpret_borrow<py::array>(at(a).array);
}

bool numpy_view::is_real_double(calls::arg a) {
    return has_array(a) && lossless_to_double(array_of(a));
}

bool numpy_view::is_uint8(calls::arg a) {
    return has_array(a) && array_of(a).dtype().equal(py::dtype::of<uint8_t>());
}

bool numpy_view::is_record(calls::arg a) {
    static py::object* mapping =
        new py::object(py::module_::import("collections.abc").attr("Mapping"));
    return py::isinstance(at(a).object, *mapping);
}

calls::arg numpy_view::field(calls::arg a, const char* name) {
    py::object record = at(a).object;
    if (!record.contains(name)) return calls::kNoArg;
    inputs_.emplace_back(py::object(record[name]));
    return static_cast<calls::arg>(inputs_.size() - 1);
}

bool numpy_view::number(calls::arg a, double* value) {
    if (!has_array(a)) return false;
    const py::array x = array_of(a);
    if (x.size() == 0) return false;
    const char kind = x.dtype().kind();
    if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f') return false;
    // Element (0, 0, ...) is the first in either order.
    py::array first = numpy().attr("ravel")(x, py::arg("order") = "K");
    *value = py::float_(first[py::int_(0)]);
    return true;
}

calls::text_status numpy_view::text(calls::arg a, std::string* out) {
    py::handle obj = at(a).object;
    const bool text = py::isinstance<py::str>(obj) || py::isinstance<py::bytes>(obj) ||
                      py::hasattr(obj, "__fspath__");
    if (!text) return calls::text_status::not_text;
    py::bytes b = py::module_::import("os").attr("fsencode")(obj);
    *out = static_cast<std::string>(b);
    if (std::memchr(out->data(), '\0', out->size())) return calls::text_status::has_nul;
    return calls::text_status::ok;
}

int64_t numpy_view::rows(calls::arg a) {
    const py::array x = array_of(a);
    return x.ndim() <= 1 ? 1 : x.shape(0);
}

int64_t numpy_view::cols(calls::arg a) {
    const py::array x = array_of(a);
    if (x.ndim() == 0) return 1;
    if (x.ndim() == 1) return x.shape(0);
    return trailing_product(x);
}

py::array numpy_view::values_of(calls::arg a, const py::dtype& want) {
    input& in = at(a);
    if (!in.values) {
        const py::array x = array_of(a);
        if (x.dtype().equal(want) && (x.flags() & py::array::f_style) != 0) {
            in.values = x;
        } else {
            try {
                in.values = numpy().attr("array")(x, py::arg("dtype") = want, py::arg("order") = "F");
            } catch (py::error_already_set& e) {
                rethrow_numpy(e);
            }
        }
    }
    return py::reinterpret_borrow<py::array>(in.values);
}

const double* numpy_view::doubles(calls::arg a) {
    return static_cast<const double*>(values_of(a, py::dtype::of<double>()).data());
}

// A converted array is the call's own; the caller's array (or one sharing
// its memory) is copied, since another thread may write to it while the
// kernel runs.
const double* numpy_view::checked_doubles(calls::arg a) {
    const py::array v = values_of(a, py::dtype::of<double>());
    input& in = at(a);
    if (v.ptr() != in.array.ptr()) return static_cast<const double*>(v.data());
    if (!in.copy) {
        try {
            in.copy = numpy().attr("array")(v, py::arg("order") = "F", py::arg("copy") = true);
        } catch (py::error_already_set& e) {
            rethrow_numpy(e);
        }
    }
    return static_cast<const double*>(py::reinterpret_borrow<py::array>(in.copy).data());
}

const uint8_t* numpy_view::bytes(calls::arg a) {
    return static_cast<const uint8_t*>(values_of(a, py::dtype::of<uint8_t>()).data());
}

double* numpy_view::create_doubles(int slot, int64_t rows, int64_t cols) {
    auto a = zeros_of<double>(rows, cols);
    double* data = a.mutable_data();
    if (results_.size() <= static_cast<size_t>(slot)) results_.resize(static_cast<size_t>(slot) + 1);
    results_[static_cast<size_t>(slot)] = std::move(a);
    return data;
}

uint8_t* numpy_view::create_bytes(int slot, int64_t rows, int64_t cols) {
    auto a = zeros_of<uint8_t>(rows, cols);
    uint8_t* data = a.mutable_data();
    if (results_.size() <= static_cast<size_t>(slot)) results_.resize(static_cast<size_t>(slot) + 1);
    results_[static_cast<size_t>(slot)] = std::move(a);
    return data;
}

void numpy_view::create_texts(int slot, const std::vector<std::string>& texts) {
    py::list names;
    for (const std::string& t : texts) names.append(py::str(t));
    if (results_.size() <= static_cast<size_t>(slot)) results_.resize(static_cast<size_t>(slot) + 1);
    results_[static_cast<size_t>(slot)] = std::move(names);
}

void numpy_view::warn(const char* reason, const char* text) {
    warnings_.emplace_back(std::string(module_) + ":" + reason, text);
}

int numpy_view::filled() const {
    int n = 0;
    while (static_cast<size_t>(n) < results_.size() && results_[static_cast<size_t>(n)]) ++n;
    return n;
}

py::object numpy_view::result() const {
    const int n = filled();
    if (n == 0) return py::none();
    if (n == 1) return results_[0];
    py::tuple t(n);
    for (int k = 0; k < n; ++k) t[static_cast<size_t>(k)] = results_[static_cast<size_t>(k)];
    return std::move(t);
}

}  // namespace snp::python
