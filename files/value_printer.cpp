#include "files/value_printer.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Digits of the integer part of realmax, plus sign, point, exponent or hex
// prefix, with room to spare.
constexpr size_t kBodyOverhead = 340;

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                             1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

char* put(char* o, const std::string& s) {
    std::memcpy(o, s.data(), s.size());
    return o + s.size();
}

// Whole numbers below 2^53 print their digits exactly under %.Pf (then P
// zeros) and under %.Pg when they have at most P digits; this skips the
// general conversion for the common tables of counts and 0/1/2 codes.
bool prints_as_integer(double a, char conv, int prec) {
    if (!(a < 0x1p53) || a != static_cast<double>(static_cast<uint64_t>(a))) return false;
    if (conv == 'f') return true;
    if (conv != 'g') return false;
    int p = prec == 0 ? 1 : prec;
    return p > 16 || a < kPow10[p];
}

}  // namespace

value_printer make_value_printer(const number_format& format) {
    value_printer p;
    p.format = format;
    char* c = p.conversion;
    *c++ = '%';
    if (format.left) *c++ = '-';
    if (format.plus) *c++ = '+';
    if (format.space) *c++ = ' ';
    if (format.alt) *c++ = '#';
    if (format.zero) *c++ = '0';
    if (format.width > 0) c += std::snprintf(c, 4, "%d", format.width);
    if (format.precision >= 0) c += std::snprintf(c, 5, ".%d", format.precision);
    *c++ = format.conversion;
    *c = '\0';

    const char* point = std::localeconv()->decimal_point;
    p.exact_fast = std::strchr("fFeEgG", format.conversion) != nullptr && !format.alt &&
                   !format.zero && point && std::strcmp(point, ".") == 0;
    const int prec = format.precision < 0 ? 6 : format.precision;
    const size_t body = std::max<size_t>(static_cast<size_t>(format.width), kBodyOverhead + prec);
    p.max_bytes = format.prefix.size() + body + format.suffix.size();
    return p;
}

size_t print_value_snprintf(const value_printer& p, double v, char* out) {
    char* o = put(out, p.format.prefix);
    const size_t room = p.max_bytes - p.format.prefix.size() - p.format.suffix.size() + 1;
    // The conversion is our own text, built from parsed fields.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(o, room, p.conversion, v);
#pragma GCC diagnostic pop
    if (n > 0) o += std::min(static_cast<size_t>(n), room - 1);
    return static_cast<size_t>(put(o, p.format.suffix) - out);
}

size_t print_value(const value_printer& p, double v, char* out) {
    if (!p.exact_fast) return print_value_snprintf(p, v, out);
    const number_format& f = p.format;
    char* const end = out + p.max_bytes;
    char* body = put(out, f.prefix);
    char* o = body;
    // printf shows the sign bit of every value, NaN and zero included.
    if (std::signbit(v)) *o++ = '-';
    else if (f.plus) *o++ = '+';
    else if (f.space) *o++ = ' ';
    const double a = std::fabs(v);
    const char conv = static_cast<char>(f.conversion | 0x20);
    const int prec = f.precision < 0 ? 6 : f.precision;
    if (std::isnan(a)) {
        std::memcpy(o, "nan", 3);
        o += 3;
    } else if (std::isinf(a)) {
        std::memcpy(o, "inf", 3);
        o += 3;
    } else if (prints_as_integer(a, conv, prec)) {
        o = std::to_chars(o, end, static_cast<uint64_t>(a)).ptr;
        if (conv == 'f' && prec > 0) {
            *o++ = '.';
            std::memset(o, '0', static_cast<size_t>(prec));
            o += prec;
        }
    } else {
        const std::chars_format style = conv == 'f'   ? std::chars_format::fixed
                                        : conv == 'e' ? std::chars_format::scientific
                                                      : std::chars_format::general;
        o = std::to_chars(o, end, a, style, prec).ptr;
    }
    if (f.conversion != conv)
        for (char* c = body; c < o; ++c)
            if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    const size_t len = static_cast<size_t>(o - body);
    const size_t width = static_cast<size_t>(f.width);
    if (len < width) {
        const size_t pad = width - len;
        if (f.left) {
            std::memset(o, ' ', pad);
        } else {
            std::memmove(body + pad, body, len);
            std::memset(body, ' ', pad);
        }
        o = body + width;
    }
    return static_cast<size_t>(put(o, f.suffix) - out);
}
