// A character-array input as a NUL-terminated copy (file names, formats),
// released with mxFree when it goes out of scope, before any error call.
#pragma once

#include <cstring>
#include <memory>

#include "host/mex_api.h"

namespace snp::host {

struct char_release {
    void operator()(char* s) const { mxFree(s); }
};
using char_string = std::unique_ptr<char, char_release>;

// The text of a char array, or the fault given for any other class.
inline char_string string_of(const mxArray* a, const char* reason, const char* message) {
    if (!mxIsChar(a)) fail(reason, message);
    char_string s(mxArrayToString(a));
    if (!s) fail(reason, message);
    return s;
}

// A NUL inside the array cuts the copy short: as a file name it would name
// another file than the one given.
inline bool cut_at_nul(const mxArray* a, const char* s) {
    return std::strlen(s) < mxGetM(a) * mxGetN(a);
}

}  // namespace snp::host
