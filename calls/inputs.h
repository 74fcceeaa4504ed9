// Input rules several contracts share, written against the argument view
// (calls/argument_view.h).
#pragma once

#include <cstdint>
#include <string>

#include "calls/argument_view.h"
#include "core/failure.h"

namespace snp::calls {

inline bool fits_int32(int64_t v) { return v >= 0 && v <= INT32_MAX; }

// An extent as a signed 32-bit count, or the code given.
inline int32_t extent32(int64_t v, failure too_large) {
    if (!fits_int32(v)) raise(too_large);
    return static_cast<int32_t>(v);
}

// The text of a char input: not_char for any other class, nul for a NUL
// inside it, which would cut the text short (as a file name it would name
// another file than the one given, as a format print another one).
template <class View>
std::string text_input(View& v, arg a, failure not_char, failure nul) {
    std::string s;
    switch (v.text(a, &s)) {
        case text_status::not_text: raise(not_char);
        case text_status::has_nul: raise(nul);
        case text_status::ok: break;
    }
    return s;
}

// A file name: a text input the host may name in a file's error.
template <class View>
std::string file_name_input(View& v, arg a, failure not_char, failure nul) {
    std::string s = text_input(v, a, not_char, nul);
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
    if (!v.is_real_double(a)) raise(failure::not_real_double);
    const int32_t m = extent32(v.rows(a), too_large);
    const int32_t n = extent32(v.cols(a), too_large);
    if (int64_t{m} * n > INT32_MAX) raise(too_large);
    const double* values = nullptr;
    if (m > 0 && n > 0) values = use == values_use::checked ? v.checked_doubles(a) : v.doubles(a);
    return {values, m, n, m * n};
}

}  // namespace snp::calls
