// Conversions of one token of a text matrix file, with the results of the C
// library's conversions in the C locale (the syntax Octave's strtod uses,
// whatever the user's locale): a token is the bytes [begin, end), and the
// byte after it is never part of a number.
#pragma once

namespace text_file {

// strtod: leading white space skipped, then the longest prefix that reads
// as a number (decimal, hexadecimal, inf, nan); none gives 0. Plain decimal
// text goes through std::from_chars, which rounds as strtod does; every
// other form, and a result out of range, through strtod itself.
double parse_double(const char* begin, const char* end);

// strtol in base 10 reads the token as exactly the integer 1: white space,
// an optional '+', any zeros, then "1" and no further digit.
bool reads_as_one(const char* begin, const char* end);

// strtod on a NUL-terminated copy of the token, in the C locale: the
// reference the fast path is tested against, and its fallback.
double parse_double_reference(const char* begin, const char* end);

}  // namespace text_file
