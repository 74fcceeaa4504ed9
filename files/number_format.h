// The number formats text_dump accepts: C output formats that print exactly
// one double. A format from outside is never handed to the C library as it
// is; it is parsed into literal text around one conversion, and only a
// conversion rebuilt from the parsed fields reaches printf.
//
// Accepted: any literal text, "%%" for a percent sign, and exactly one
// conversion %[flags][width][.precision][l]C with
//   flags      any of - + space # 0 (repeats allowed)
//   width      at most kMaxFormatWidth
//   precision  at most kMaxFormatPrecision ("." alone means 0)
// (bounds that keep the text of one value, and the buffers sized from it,
// well within memory; the C library prints any of them)
//   l          allowed and without effect, as in C
//   C          one of f F e E g G a A
// The exact text " %d" is first taken as " %.0f".
#pragma once

#include <cstddef>
#include <string>

namespace snp::files {

constexpr size_t kMaxFormatLength = 255;
constexpr int kMaxFormatWidth = 1 << 24;
constexpr int kMaxFormatPrecision = 1 << 24;

struct number_format {
    std::string prefix;  // literal text before the value, "%%" already made "%"
    std::string suffix;  // literal text after the value
    bool left = false;   // flag -
    bool plus = false;   // flag +
    bool space = false;  // flag space
    bool alt = false;    // flag #
    bool zero = false;   // flag 0
    int width = 0;       // 0: none
    int precision = -1;  // -1: none given
    char conversion = 0;
};

// Parses the NUL-terminated format text. Raises format_too_long (more than
// kMaxFormatLength characters), format_no_conversion (only literal text),
// format_many_conversions (a second conversion), format_bad_conversion (not
// an accepted form: %d, %s, %n, *, $, L, a lone %...), format_too_wide
// (width or precision above its bound).
number_format parse_number_format(const char* text);

}  // namespace snp::files
