#include "files/value_parse.h"

#include <charconv>
#include <cstdint>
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

// Decimal text of at most 19 significant digits whose integer m fits 2^53
// and whose power of ten is within 10^22: m and 10^|e| are exact doubles, so
// one multiplication or division rounds once, as strtod does (Clinger's
// fast path). False where it does not apply; from_chars then takes over.
bool exact_decimal(const char* p, const char* end, double& out) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    uint64_t m = 0;
    int digits = 0, e = 0;
    bool any = false;
    for (; p < end && is_digit(*p); ++p) {
        any = true;
        if (m == 0 && *p == '0') continue;
        if (++digits > 19) return false;
        m = m * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (p < end && *p == '.') {
        for (++p; p < end && is_digit(*p); ++p) {
            any = true;
            --e;
            if (m == 0 && *p == '0') continue;
            if (++digits > 19) return false;
            m = m * 10 + static_cast<uint64_t>(*p - '0');
        }
    }
    if (!any) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* x = p + 1;
        bool minus = false;
        if (x < end && (*x == '+' || *x == '-')) minus = *x++ == '-';
        if (x < end && is_digit(*x)) {
            int v = 0;
            for (; x < end && is_digit(*x); ++x) {
                if (v > 9999) return false;
                v = v * 10 + (*x - '0');
            }
            e += minus ? -v : v;
        }
    }
    if (m > (uint64_t{1} << 53)) return false;
    double v = static_cast<double>(m);
    if (m == 0) {
        // 0 whatever the exponent
    } else if (e >= 0 && e <= 22) {
        v *= kPow10[e];
    } else if (e < 0 && e >= -22) {
        v /= kPow10[-e];
    } else {
        return false;
    }
    out = negative ? -v : v;
    return true;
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
        if (exact_decimal(q, end, v)) return v;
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
