#include "files/value_printer.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "files/powers_of_ten.h"

namespace snp::files {

namespace {

// Digits of the integer part of realmax, plus sign, point, exponent or hex
// prefix, with room to spare.
constexpr size_t kBodyOverhead = 340;

// Whole numbers below the limit print their digits exactly: all of them
// below 2^53 under %f; under %.Pg those of at most P digits.
double whole_limit(char conv, int prec) {
    if (conv == 'f' || conv == 'F') return 0x1p53;
    if (conv != 'g' && conv != 'G') return 0;
    const int digits = prec == 0 ? 1 : prec;
    return digits >= 16 ? 0x1p53 : kPow10Double[static_cast<size_t>(digits)];
}

// Scaled values are computed in double where that suffices (10^0..10^22
// exact, 15 digits below 2^53), else in x87's 64-bit significand where long
// double has one (10^0..10^27 exact, 18 digits below 2^63).
template <class T>
struct scale_traits;
template <>
struct scale_traits<double> {
    static constexpr int max_pow = 22, max_digits = 15;
    [[maybe_unused]] static constexpr double top = 0x1p53, ulp_factor = 0x1p-52;
};
template <>
struct scale_traits<long double> {
    static constexpr int max_pow = 27, max_digits = 18;
    [[maybe_unused]] static constexpr long double top = 0x1p63L, ulp_factor = 0x1p-63L;
};

// 10^i, exact in T (i within scale_traits<T>::max_pow).
template <class T>
T exact_pow10(int i);
template <>
inline double exact_pow10<double>(int i) {
    return kPow10Double[static_cast<size_t>(i)];
}
template <>
inline long double exact_pow10<long double>(int i) {
    return kPow10Extended[static_cast<size_t>(i)];
}

// Digit strings are at most 19 bytes and runs of zeros at most 27 (the
// largest exact power of ten), held in 64-byte arrays, and the output has
// room to spare: copy them in fixed 32-byte moves (no call), then step by
// the true length.
constexpr size_t kDigitMove = 32;
constexpr size_t kDigitArray = 64;
inline char* put_digits(char* o, const char* digits, int len) {
    std::memcpy(o, digits, kDigitMove);
    return o + len;
}
inline char* put_zeros(char* o, int count) {
    std::memset(o, '0', kDigitMove);
    return o + count;
}

// a * 10^s rounded to the nearest integer, when that rounding is certain.
// With 10^|s| exact, the product (or quotient) is the exact value rounded
// once, so it is off by at most half its ulp; a result farther than a whole
// ulp from every half-integer rounds as the exact value does. Near a tie, or
// out of range, the caller takes the general conversion.
template <class T>
bool rounded_scaled_in(double a, int s, T* y_out, uint64_t* rounded) {
    using tr = scale_traits<T>;
    if (s > tr::max_pow || s < -tr::max_pow) return false;
    const T y = s >= 0 ? a * exact_pow10<T>(s) : a / exact_pow10<T>(-s);
    if (!(y < tr::top)) return false;
    // Truncation is the floor here: y is not negative and below the top.
    const T whole = static_cast<T>(static_cast<uint64_t>(y)), frac = y - whole;
    if (std::fabs(frac - T(0.5)) <= y * tr::ulp_factor) return false;
    *y_out = y;
    *rounded = static_cast<uint64_t>(whole) + (frac > T(0.5) ? 1 : 0);
    return true;
}

// The same in x87's extended format, without its slow conversion to an
// integer: y + 2^63 has an ulp of 1, so its significand's low 63 bits hold y
// rounded to the nearest integer.
template <>
bool rounded_scaled_in<long double>(double a, int s, long double* y_out, uint64_t* rounded) {
    using tr = scale_traits<long double>;
    if (s > tr::max_pow || s < -tr::max_pow) return false;
    const long double y = s >= 0 ? a * exact_pow10<long double>(s) : a / exact_pow10<long double>(-s);
    if (!(y < 0x1p62L)) return false;
    const long double t = y + 0x1p63L;
    uint64_t significand;
    std::memcpy(&significand, &t, sizeof significand);
    const long double off = y - (t - 0x1p63L);  // exact, in [-1/2, 1/2]
    if (std::fabs(std::fabs(off) - 0.5L) <= y * tr::ulp_factor) return false;
    *y_out = y;
    *rounded = significand - (uint64_t{1} << 63);
    return true;
}

// In double first; in long double where double's range or precision ends.
bool rounded_scaled(double a, int s, bool wide, uint64_t* rounded) {
    double y;
    if (rounded_scaled_in<double>(a, s, &y, rounded)) return true;
    long double w;
    return wide && rounded_scaled_in<long double>(a, s, &w, rounded);
}

// %.Nf from the N-place integer: digits, with the point N from the right.
char* fixed_from_scaled(char* o, uint64_t scaled, int n) {
    char digits[kDigitArray];
    const int len = static_cast<int>(std::to_chars(digits, digits + 24, scaled).ptr - digits);
    const int whole = len > n ? len - n : 0;
    if (whole == 0) *o++ = '0';
    o = put_digits(o, digits, whole);
    if (n == 0) return o;
    *o++ = '.';
    o = put_zeros(o, n - (len - whole));
    return put_digits(o, digits + whole, len - whole);
}

// The P significant digits of a and its decimal exponent X after rounding,
// when certain, computed in T.
template <class T>
bool significant_digits_in(double a, int P, char* digits, int* X) {
    if (!(a >= 0x1p-1022) || P > scale_traits<T>::max_digits) return false;
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int e2 = static_cast<int>(bits >> 52) - 1023;  // a is normal: 2^e2 <= a < 2^(e2+1)
    // floor(log10(a)) is this or one more.
    int x = static_cast<int>(std::floor(e2 * 0.30102999566398120));
    T y;
    uint64_t r;
    const T low = exact_pow10<T>(P - 1), high = exact_pow10<T>(P);
    for (int tries = 0;; ++tries) {
        if (tries == 2 || !rounded_scaled_in<T>(a, P - 1 - x, &y, &r)) return false;
        if (y >= high) ++x;
        else if (y < low) --x;
        else break;
    }
    if (r == static_cast<uint64_t>(high)) {
        r = static_cast<uint64_t>(low);
        ++x;
    }
    std::to_chars(digits, digits + 24, r);
    *X = x;
    return true;
}

bool significant_digits(double a, int P, bool wide, char* digits, int* X) {
    if (significant_digits_in<double>(a, P, digits, X)) return true;
    return wide && significant_digits_in<long double>(a, P, digits, X);
}

char* exponent(char* o, int x) {
    *o++ = 'e';
    *o++ = x < 0 ? '-' : '+';
    const unsigned u = static_cast<unsigned>(x < 0 ? -x : x);
    if (u < 10) *o++ = '0';
    return std::to_chars(o, o + 4, u).ptr;
}

// printf's %e and %g of a positive finite a from its digits; null when the
// digits are not certain.
char* from_digits(char* o, double a, char conv, int prec, bool wide) {
    char d[kDigitArray];
    int x;
    if (conv == 'e') {
        if (!significant_digits(a, prec + 1, wide, d, &x)) return nullptr;
        *o++ = d[0];
        if (prec > 0) {
            *o++ = '.';
            o = put_digits(o, d + 1, prec);
        }
        return exponent(o, x);
    }
    const int P = prec == 0 ? 1 : prec;
    if (!significant_digits(a, P, wide, d, &x)) return nullptr;
    int used = P;  // trailing zeros are dropped
    while (used > 1 && d[used - 1] == '0') --used;
    if (x >= -4 && x < P) {
        if (x >= 0) {
            const int whole = x + 1;
            o = put_digits(o, d, whole);
            if (used > whole) {
                *o++ = '.';
                o = put_digits(o, d + whole, used - whole);
            }
        } else {
            *o++ = '0';
            *o++ = '.';
            o = put_zeros(o, -x - 1);
            o = put_digits(o, d, used);
        }
        return o;
    }
    *o++ = d[0];
    if (used > 1) {
        *o++ = '.';
        o = put_digits(o, d + 1, used - 1);
    }
    return exponent(o, x);
}

// The conversion of |v| (sign, padding and case come after): the digit
// paths where their bytes are certain, printf's own conversion else.
char* magnitude(const value_printer& p, char* o, char* end, double a, char conv, int prec) {
    if (std::isnan(a)) {
        std::memcpy(o, "nan", 3);
        return o + 3;
    }
    if (std::isinf(a)) {
        std::memcpy(o, "inf", 3);
        return o + 3;
    }
    if (a < p.whole_limit && a == static_cast<double>(static_cast<uint64_t>(a))) {
        o = std::to_chars(o, end, static_cast<uint64_t>(a)).ptr;
        if (p.zeros > 0) {
            *o++ = '.';
            std::memset(o, '0', static_cast<size_t>(p.zeros));
            o += p.zeros;
        }
        return o;
    }
    if (conv == 'f') {
        uint64_t scaled;
        if (rounded_scaled(a, prec, p.extended, &scaled)) return fixed_from_scaled(o, scaled, prec);
    } else if (char* done = from_digits(o, a, conv, prec, p.extended)) {
        return done;
    }
    // printf itself: the point is '.' here (exact_fast holds). Not the
    // library's to_chars with a precision, which needs a newer C++ runtime
    // than MATLAB loads.
    const size_t room = static_cast<size_t>(end - o);
    const int n = conv == 'f'   ? std::snprintf(o, room, "%.*f", prec, a)
                  : conv == 'e' ? std::snprintf(o, room, "%.*e", prec, a)
                                : std::snprintf(o, room, "%.*g", prec, a);
    return n > 0 ? o + std::min(static_cast<size_t>(n), room - 1) : o;
}

void hold(char* dst, size_t* len, const std::string& text) {
    std::memset(dst, 0, kMaxFormatLength + kCopySlack);
    std::memcpy(dst, text.data(), text.size());
    *len = text.size();
}

}  // namespace

value_printer make_value_printer(const number_format& format) {
    value_printer p;
    p.format = format;
    hold(p.prefix, &p.prefix_len, format.prefix);
    hold(p.suffix, &p.suffix_len, format.suffix);
    char* c = p.conversion;
    *c++ = '%';
    if (format.left) *c++ = '-';
    if (format.plus) *c++ = '+';
    if (format.space) *c++ = ' ';
    if (format.alt) *c++ = '#';
    if (format.zero) *c++ = '0';
    const char* const c_end = p.conversion + sizeof p.conversion;
    if (format.width > 0) c += std::snprintf(c, static_cast<size_t>(c_end - c), "%d", format.width);
    if (format.precision >= 0)
        c += std::snprintf(c, static_cast<size_t>(c_end - c), ".%d", format.precision);
    *c++ = format.conversion;
    *c = '\0';

    const char* point = std::localeconv()->decimal_point;
    p.exact_fast = std::strchr("fFeEgG", format.conversion) != nullptr && !format.alt &&
                   !format.zero && point && std::strcmp(point, ".") == 0;
    const int prec = format.precision < 0 ? 6 : format.precision;
    const size_t body = std::max<size_t>(static_cast<size_t>(format.width), kBodyOverhead + static_cast<size_t>(prec));
    p.max_bytes = p.prefix_len + body + p.suffix_len + kCopySlack;

    p.extended = extended_precision_usable();
    p.whole_limit = whole_limit(format.conversion, prec);
    p.whole_numbers = p.exact_fast && format.width == 0 && p.whole_limit > 0;
    p.sign_of_positive = format.plus ? '+' : format.space ? ' ' : 0;
    p.zeros = format.conversion == 'f' || format.conversion == 'F' ? prec : 0;
    return p;
}

size_t print_value_snprintf(const value_printer& p, double v, char* out) {
    char* o = put_literal(out, p.prefix, p.prefix_len);
    const size_t room = p.max_bytes - p.prefix_len - p.suffix_len - kCopySlack + 1;
    // The conversion is our own text, built from parsed fields.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(o, room, p.conversion, v);
#pragma GCC diagnostic pop
    if (n > 0) o += std::min(static_cast<size_t>(n), room - 1);
    return static_cast<size_t>(put_literal(o, p.suffix, p.suffix_len) - out);
}

size_t print_value_general(const value_printer& p, double v, char* out) {
    if (!p.exact_fast) return print_value_snprintf(p, v, out);
    const number_format& f = p.format;
    char* const end = out + p.max_bytes;
    char* body = put_literal(out, p.prefix, p.prefix_len);
    char* o = body;
    // printf shows the sign bit of every value, NaN and zero included.
    if (std::signbit(v)) *o++ = '-';
    else if (p.sign_of_positive) *o++ = p.sign_of_positive;
    const double a = std::fabs(v);
    const char conv = static_cast<char>(f.conversion | 0x20);
    const int prec = f.precision < 0 ? 6 : f.precision;
    o = magnitude(p, o, end, a, conv, prec);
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
    return static_cast<size_t>(put_literal(o, p.suffix, p.suffix_len) - out);
}

}  // namespace snp::files
