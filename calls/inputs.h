// Input rules several contracts share, written against the argument view
// (calls/argument_view.h).
#pragma once

#include <cstdint>

#include "calls/argument_view.h"
#include "core/failure.h"

namespace snp::calls {

inline bool fits_int32(int64_t v) { return v >= 0 && v <= INT32_MAX; }

// An extent as a signed 32-bit count, or the code given.
inline int32_t extent32(int64_t v, failure too_large) {
    if (!fits_int32(v)) raise(too_large);
    return static_cast<int32_t>(v);
}

// Runs a check of the kernels' rules and adds to its refusal the input and
// what it expects, where the check itself named none (an interrupt or a
// lack of memory is no refusal of an input).
template <class Fn>
auto detailed(int input, const char* expected, Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (failure_error& e) {
        if (!e.expected && e.code != failure::interrupted && e.code != failure::out_of_memory) {
            e.input = input;
            e.expected = expected;
        }
        throw;
    }
}

inline constexpr const char* kFewerThan2To31 = "fewer than 2^31 rows, columns and elements";

// The same for an input's extents.
template <class View>
void input_extents(View& v, arg a, failure too_large, int32_t* m, int32_t* n) {
    if (!fits_int32(v.rows(a)) || !fits_int32(v.cols(a)) ||
        v.rows(a) * v.cols(a) > INT32_MAX)
        refuse(too_large, a, kFewerThan2To31);
    *m = static_cast<int32_t>(v.rows(a));
    *n = static_cast<int32_t>(v.cols(a));
}

// The text of a char input: not_char for any other class, nul for a NUL
// inside it, which would cut the text short (as a file name it would name
// another file than the one given, as a format print another one). The
// view holds the text for the call: a contract keeps no copy of its own,
// so that nothing of it is lost where a host ends a call without running
// destructors (MATLAB, out of memory inside its own allocation).
template <class View>
const char* text_input(View& v, arg a, failure not_char, failure nul) {
    const char* s = nullptr;
    switch (v.text(a, &s)) {
        case text_status::not_text: refuse(not_char, a, "a character array");
        case text_status::has_nul: refuse(nul, a, "a character array without a NUL character");
        case text_status::ok: break;
    }
    return s;
}

// A file name: a text input the host may name in a file's error.
template <class View>
const char* file_name_input(View& v, arg a, failure not_char, failure nul) {
    const char* s = text_input(v, a, not_char, nul);
    v.note_file(s);
    return s;
}

// A real double array as a flat list of at most 2^31 - 1 values. The class
// is tested first, then the extents, and only then are the values read (a
// host that converts copies nothing it would refuse).
struct real_array {
    const double* values;  // null when empty
    int32_t rows, cols, count;
};

enum class values_use { in_place, checked };

template <class View>
real_array real_array_of(View& v, arg a, failure too_large, values_use use = values_use::in_place) {
    if (!v.is_real_double(a)) refuse(failure::not_real_double, a, "a real double array");
    int32_t m, n;
    input_extents(v, a, too_large, &m, &n);
    const double* values = nullptr;
    if (m > 0 && n > 0) values = use == values_use::checked ? v.checked_doubles(a) : v.doubles(a);
    return {values, m, n, m * n};
}

inline constexpr const char* kWholeNumbers =
    "whole numbers: a real, full array of a numeric or logical class (64-bit integers "
    "within 2^53)";

// An array of whole numbers (indices, genotypes): real doubles, or integers,
// logical or single, whose values convert to doubles exactly; then the same
// rules as real_array_of. A class that is not numeric, or a value a double
// cannot hold exactly, is not_real_double.
template <class View>
real_array whole_array_of(View& v, arg a, failure too_large, failure wrong_class = failure::not_real_double) {
    if (!v.is_whole_numbers(a)) refuse(wrong_class, a, kWholeNumbers);
    int32_t m, n;
    input_extents(v, a, too_large, &m, &n);
    const double* values = nullptr;
    if (m > 0 && n > 0 && !v.whole_doubles(a, &values)) refuse(wrong_class, a, kWholeNumbers);
    return {values, m, n, m * n};
}

}  // namespace snp::calls
