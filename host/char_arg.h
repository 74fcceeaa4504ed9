// Arguments as the kernels take them: a character-array input as a
// NUL-terminated copy (file names, formats), released with mxFree when it
// goes out of scope, before any error call; extents as signed 32-bit counts;
// a real double array as a flat list.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/failure.h"
#include "host/mex_api.h"

namespace snp::host {

struct char_release {
    void operator()(char* s) const { mxFree(s); }
};
using char_string = std::unique_ptr<char, char_release>;

// The text of a char array: not_char for any other class, nul for a NUL
// inside the array, which would cut the copy short (as a file name it would
// name another file than the one given, as a format print another one).
inline char_string text_of(const mxArray* a, failure not_char, failure nul) {
    if (!mxIsChar(a)) raise(not_char);
    const size_t count = count_of(a);
    char_string s(mxArrayToString(a));
    if (!s) raise(not_char);
    if (std::strlen(s.get()) < count) raise(nul);
    return s;
}

// A host extent as a signed 32-bit count, or the code given.
inline int32_t extent32(size_t v, failure too_large) {
    if (!fits_int32(v)) raise(too_large);
    return static_cast<int32_t>(v);
}

// A real double array as a flat list of at most 2^31 - 1 values.
struct real_array {
    const double* values;  // null when empty
    int32_t rows, cols, count;
};

inline real_array real_array_of(const mxArray* a, failure too_large) {
    if (!is_real_double(a)) raise(failure::not_real_double);
    const int32_t m = extent32(rows_of(a), too_large);
    const int32_t n = extent32(cols_of(a), too_large);
    if (int64_t{m} * n > INT32_MAX) raise(too_large);
    return {m > 0 && n > 0 ? mxGetPr(a) : nullptr, m, n, m * n};
}

}  // namespace snp::host
