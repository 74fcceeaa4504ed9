#include "files/value_parse.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if defined(__GLIBC__) || defined(__APPLE__)
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#define VALUE_PARSE_STRTOD_L 1
#endif

namespace text_file {

namespace {

// isspace in the C locale.
bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

double strtod_c(const char* s) {
#if defined(VALUE_PARSE_STRTOD_L)
    // glibc hands out its static C locale here, without allocating.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c_locale) return strtod_l(s, nullptr, c_locale);
#endif
    return std::strtod(s, nullptr);
}

}  // namespace

double parse_double_reference(const char* begin, const char* end) {
    size_t n = static_cast<size_t>(end - begin);
    char small[64];
    if (n < sizeof small) {
        std::memcpy(small, begin, n);
        small[n] = '\0';
        return strtod_c(small);
    }
    std::string copy(begin, n);
    return strtod_c(copy.c_str());
}

double parse_double(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end && is_c_space(*p)) ++p;
    // from_chars takes no '+' and no white space; a '-' it takes itself.
    const char* q = p < end && *p == '+' ? p + 1 : p;
    const char* d = q == p && q < end && *q == '-' ? q + 1 : q;
    const bool decimal = d < end && (is_digit(*d) || *d == '.') &&
                         !(d[0] == '0' && d + 1 < end && (d[1] == 'x' || d[1] == 'X'));
    if (decimal) {
        double v;
        std::from_chars_result r = std::from_chars(q, end, v);
        if (r.ec == std::errc()) return v;
        if (r.ec == std::errc::invalid_argument) return 0.0;  // "." and the like
        // Out of range: strtod's own overflow and underflow results.
    } else if (!(d < end && (*d == 'i' || *d == 'I' || *d == 'n' || *d == 'N' || *d == '0'))) {
        return 0.0;  // nothing strtod could read as a number
    }
    return parse_double_reference(p, end);
}

bool reads_as_one(const char* p, const char* end) {
    while (p < end && is_c_space(*p)) ++p;
    if (p < end && *p == '+') ++p;
    while (p < end && *p == '0') ++p;
    if (p == end || *p != '1') return false;
    ++p;
    return p == end || !is_digit(*p);
}

}  // namespace text_file
