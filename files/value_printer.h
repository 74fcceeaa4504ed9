// Prints one double with a parsed number format: the bytes snprintf prints
// for it. Formats of f F e E g G with the flags - + and space, in a locale
// whose decimal point is '.', are printed here: whole numbers inline, other
// values from an integer scaled by an exact power of ten when its rounding is
// certain, else by snprintf of the bare conversion. Every other format goes
// through snprintf with a conversion rebuilt from the parsed fields. The
// paths of our own round to nearest, as printf does in the default rounding
// mode, which the hosts keep.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/number_format.h"

namespace snp::files {

// Literal text is copied in fixed 16-byte moves when it is that short; the
// bound on a value's bytes leaves room for the overrun.
constexpr size_t kCopySlack = 16;

struct value_printer {
    number_format format;
    // The literal text again, padded so that short texts copy in one move.
    char prefix[kMaxFormatLength + kCopySlack];
    char suffix[kMaxFormatLength + kCopySlack];
    size_t prefix_len, suffix_len;
    char conversion[40];  // e.g. "%-+12.6e": the conversion alone, never outside text
    bool exact_fast;      // the paths of our own apply
    bool extended;        // long double is x87's extended format: 16 to 18 digits too
    size_t max_bytes;     // most bytes one value prints, literal text included
    // The whole-number path: no width, lower-case f or g.
    bool whole_numbers;
    char sign_of_positive;  // '+', ' ' or 0 (flags + and space)
    double whole_limit;     // whole numbers below this print as their digits
    int zeros;              // %f: digits after the point, all 0 for a whole number
};

value_printer make_value_printer(const number_format& format);

// Any value, any accepted format.
size_t print_value_general(const value_printer& p, double v, char* out);

// The same bytes, always through snprintf: the reference the fast path is
// held to.
size_t print_value_snprintf(const value_printer& p, double v, char* out);

inline char* put_literal(char* o, const char* text, size_t len) {
    if (len <= kCopySlack) std::memcpy(o, text, kCopySlack);  // one fixed-size move
    else std::memcpy(o, text, len);
    return o + len;
}

// Writes the value's text at out, which must have room for p.max_bytes + 1
// bytes; returns the number of bytes written (no terminator counted).
inline size_t print_value(const value_printer& p, double v, char* out) {
    const double a = std::fabs(v);
    // 0x1p53 bounds every limit: below it the conversion to an integer is exact.
    if (p.whole_numbers && a < p.whole_limit && a == static_cast<double>(static_cast<uint64_t>(a))) {
        char* o = put_literal(out, p.prefix, p.prefix_len);
        if (std::signbit(v)) *o++ = '-';
        else if (p.sign_of_positive) *o++ = p.sign_of_positive;
        const uint64_t u = static_cast<uint64_t>(a);
        if (u < 10) *o++ = static_cast<char>('0' + u);
        else o = std::to_chars(o, o + 20, u).ptr;
        if (p.zeros > 0) {
            *o++ = '.';
            std::memset(o, '0', static_cast<size_t>(p.zeros));
            o += p.zeros;
        }
        return static_cast<size_t>(put_literal(o, p.suffix, p.suffix_len) - out);
    }
    return print_value_general(p, v, out);
}

}  // namespace snp::files
