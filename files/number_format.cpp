#include "files/number_format.h"

#include <cstring>

#include "core/failure.h"

namespace snp::files {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits at p, capped just above `limit` so that no count can overflow.
int read_count(const char*& p, int limit) {
    int v = 0;
    while (is_digit(*p)) {
        if (v <= limit) v = v * 10 + (*p - '0');
        ++p;
    }
    return v;
}

bool is_double_conversion(char c) { return c != '\0' && std::strchr("fFeEgGaA", c) != nullptr; }

// One conversion, p just past its '%'. On ok, p is past the conversion.
void parse_conversion(const char*& p, number_format& f) {
    for (;; ++p) {
        if (*p == '-') f.left = true;
        else if (*p == '+') f.plus = true;
        else if (*p == ' ') f.space = true;
        else if (*p == '#') f.alt = true;
        else if (*p == '0') f.zero = true;
        else break;
    }
    if (is_digit(*p)) {
        f.width = read_count(p, kMaxFormatWidth);
        if (f.width > kMaxFormatWidth) raise(failure::format_too_wide);
    }
    if (*p == '.') {
        ++p;
        f.precision = read_count(p, kMaxFormatPrecision);
        if (f.precision > kMaxFormatPrecision) raise(failure::format_too_wide);
    }
    if (*p == 'l') ++p;
    if (!is_double_conversion(*p)) raise(failure::format_bad_conversion);
    f.conversion = *p++;
}

}  // namespace

number_format parse_number_format(const char* text) {
    if (std::strlen(text) > kMaxFormatLength) raise(failure::format_too_long);
    // The one integer form the writer has always taken, as whole numbers.
    if (std::strcmp(text, " %d") == 0) text = " %.0f";

    number_format f;
    bool seen = false;
    for (const char* p = text; *p;) {
        std::string& literal = seen ? f.suffix : f.prefix;
        if (*p != '%') {
            literal += *p++;
            continue;
        }
        if (p[1] == '%') {
            literal += '%';
            p += 2;
            continue;
        }
        ++p;
        number_format second;
        parse_conversion(p, seen ? second : f);
        if (seen) raise(failure::format_many_conversions);
        seen = true;
    }
    if (!seen) raise(failure::format_no_conversion);
    return f;
}

}  // namespace snp::files
