// Conversions of one token of a text matrix file, with the results of the C
// library's conversions in the C locale (the syntax Octave's strtod uses,
// whatever the user's locale): a token is the bytes [begin, end), and the
// byte after it is never part of a number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/token_checks.h"

namespace snp::files {

// strtod: leading white space skipped, then the longest prefix that reads
// as a number (decimal, hexadecimal, inf, nan); none gives 0. Plain decimal
// text of up to 19 significant digits is read by our own exact code; every
// other form through strtod in the C locale.
double parse_double(const char* begin, const char* end);

// strtol in base 10 reads the token as exactly the integer 1: white space,
// an optional '+', any zeros, then "1" and no further digit.
bool reads_as_one(const char* begin, const char* end);

// strtod on a NUL-terminated copy of the token, in the C locale: the
// reference the fast path is tested against, and its fallback.
double parse_double_reference(const char* begin, const char* end);

// What the fast path of parse_value_at may use, found once per read: the
// x87 unit rounds a long double operation to 64 bits unless something in
// the process changed its precision.
struct value_mode {
    bool extended = false;
};
value_mode current_value_mode();

// The value of the token that starts at p, a byte that is neither blank
// nor tab, in a line's text [p, end); returns the token's end (the first
// blank, tab or end of the text). The double is that of parse_double on the
// token. Plain decimal text of up to 19 significant digits is read in place,
// eight digits at a time; the rest goes to parse_double.
const char* parse_value_at(const value_mode& mode, const char* p, const char* end,
                           double& out);

// Converts the next n values of a line's text from p (its start, or just
// behind a value) into out[0], out[stride], ... as parse_value_at does, and
// leaves p just behind the last. The values are found 64 bytes at a time,
// so that each conversion is independent of the one before. False when the
// text ends first (out then holds the values that were found, p the end).
// With missed, the values that have no number in front (and so read as 0)
// are noted there.
bool read_values(const value_mode& mode, const char*& p, const char* end, int64_t n,
                 double* out, size_t stride, token_misses* missed = nullptr);

}  // namespace snp::files
