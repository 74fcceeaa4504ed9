// text_slice, text_to_bits, bits_slice, text_dump: the arguments read as the
// Octave modules read them, then the files/ kernel of the whole call with
// the GIL released.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/bit_table.h"
#include "files/number_format.h"
#include "files/packed_slice.h"
#include "files/row_slice.h"
#include "files/text_matrix_writer.h"
#include "files/value_printer.h"
#include "modules/bits_slice.h"
#include "modules/text_dump.h"
#include "modules/text_slice.h"
#include "modules/text_to_bits.h"
#include "python/src/calls.h"
#include "python/src/errors.h"
#include "python/src/numpy_args.h"

namespace snp::python {

namespace {

using release_gil = py::gil_scoped_release;

// A file name or format; a NUL inside would name another file, or print
// another format, than the one given.
std::string text_arg(py::handle obj, failure not_text, failure nul) {
    std::string s;
    if (!as_text(obj, &s)) raise(not_text);
    if (std::memchr(s.data(), '\0', s.size())) raise(nul);
    return s;
}

int32_t extent32(int64_t v, failure too_large) {
    if (!fits_int32(v)) raise(too_large);
    return static_cast<int32_t>(v);
}

struct index_list {
    dense d;
    int32_t count = 0;
};

index_list index_list_of(py::handle obj, failure too_large) {
    index_list l;
    if (!as_dense(obj, &l.d)) raise(failure::not_real_double);
    const int32_t m = extent32(l.d.rows, too_large);
    const int32_t n = extent32(l.d.cols, too_large);
    if (int64_t{m} * n > INT32_MAX) raise(too_large);
    l.count = m * n;
    return l;
}

py::object slice_call(const py::args& args) {
    if (args.size() != 3) raise(failure::wrong_input_count);
    const std::string name = text_arg(args[0], failure::not_char, failure::name_nul);
    const index_list rows = index_list_of(args[1], failure::too_large);
    const index_list cols = index_list_of(args[2], failure::too_large);
    // An empty list gives the empty matrix of its shape; no file is opened.
    if (rows.count == 0 || cols.count == 0) return zeros(rows.count, cols.count);
    if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::too_large);
    auto out = zeros(rows.count, cols.count);
    double* o = out.mutable_data();
    {
        release_gil nogil;
        files::slice_text_file(name.c_str(), rows.d.data, rows.count, cols.d.data, cols.count, o);
    }
    return std::move(out);
}

py::object bits_call(const py::args& args) {
    if (args.size() != 1) raise(failure::wrong_input_count);
    const std::string name = text_arg(args[0], failure::not_char, failure::name_nul);
    // The counting pass runs without the GIL; the result is made with it.
    std::unique_ptr<files::bit_table_file> table;
    {
        release_gil nogil;
        table = std::make_unique<files::bit_table_file>(name.c_str());
    }
    const files::table_size t = table->size();
    auto packed = zeros_u8(t.rows, table->byte_cols());
    uint8_t* bytes = packed.mutable_data();
    {
        release_gil nogil;
        table->pack(bytes);
    }
    auto rows = zeros(1, 1), cols = zeros(1, 1);
    *rows.mutable_data() = t.rows;
    *cols.mutable_data() = t.cols;
    return py::make_tuple(packed, rows, cols);
}

py::object packed_call(const py::args& args) {
    if (args.size() != 3) raise(failure::wrong_input_count);
    packed p;
    if (!as_packed(args[0], &p)) raise(failure::not_uint8);
    const int32_t P = extent32(p.rows, failure::too_large);
    const int32_t Q = extent32(p.cols, failure::too_large);
    const index_list rows = index_list_of(args[1], failure::too_large);
    const index_list cols = index_list_of(args[2], failure::too_large);
    files::checkRange(rows.d.data, rows.count, P);
    files::checkRange(cols.d.data, cols.count, int64_t{8} * Q);
    if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::result_too_large);
    std::vector<int32_t> row0(static_cast<size_t>(rows.count));
    files::zero_based_rows(rows.d.data, rows.count, row0.data());
    auto out = zeros_u8(rows.count, cols.count);
    uint8_t* o = out.mutable_data();
    {
        release_gil nogil;
        files::slice_packed(p.data, P, row0.data(), rows.count, cols.d.data, cols.count, o);
    }
    return std::move(out);
}

py::object dump_call(const py::args& args) {
    if (args.size() != 3) raise(failure::wrong_input_count);
    dense m;
    if (!as_dense(args[0], &m)) raise(failure::not_real_double);
    const int32_t M = extent32(m.rows, failure::too_large);
    const int32_t N = extent32(m.cols, failure::too_large);
    const std::string name = text_arg(args[1], failure::not_char, failure::name_nul);
    const std::string text = text_arg(args[2], failure::format_not_char, failure::format_nul);
    const files::value_printer printer = files::make_value_printer(files::parse_number_format(text.c_str()));
    // An empty matrix still empties the file.
    const double* data = M > 0 && N > 0 ? m.data : nullptr;
    {
        release_gil nogil;
        files::write_matrix_file(name.c_str(), data, M, N, printer);
    }
    return py::none();
}

}  // namespace

py::object text_slice(const py::args& args) {
    return run_call("text_slice", kTextSliceFailures, [&] { return slice_call(args); });
}

py::object text_to_bits(const py::args& args) {
    return run_call("text_to_bits", kTextToBitsFailures, [&] { return bits_call(args); });
}

py::object bits_slice(const py::args& args) {
    return run_call("bits_slice", kBitsSliceFailures, [&] { return packed_call(args); });
}

py::object text_dump(const py::args& args) {
    return run_call("text_dump", kTextDumpFailures, [&] { return dump_call(args); });
}

}  // namespace snp::python
