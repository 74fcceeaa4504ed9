#include "files/value_parse.h"

#include <cfloat>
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

#include "files/text_tokens.h"

#if defined(__GNUC__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#define NOINLINE __attribute__((noinline))
#else
#define ALWAYS_INLINE inline
#define NOINLINE
#endif

// A long double of 64 significand bits, held in the first eight bytes.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define VALUE_PARSE_X87 1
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

// Eight bytes of text, the first in the lowest byte.
ALWAYS_INLINE uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Number of leading digit bytes in c (0 to 8). A byte is a digit when its
// bits differ from '0' only in the low four and read below 10; a carry out
// of a non-digit byte can spoil only the bytes above it.
ALWAYS_INLINE int digit_run(uint64_t c) {
    const uint64_t x = c ^ 0x3030303030303030ULL;
    const uint64_t stops = ((x + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL;
    return stops ? __builtin_ctzll(stops) >> 3 : 8;
}

// Number of leading '0' bytes in c (0 to 8).
ALWAYS_INLINE int zero_run(uint64_t c) {
    const uint64_t x = c ^ 0x3030303030303030ULL;
    return x ? __builtin_ctzll(x) >> 3 : 8;
}

// The integer of the first n (0 to 8) bytes of c, all digits: they are
// moved to the top (two shifts, each below 64 bits), behind zero bytes that
// read as leading zeros, and combined in pairs, fours and eights.
ALWAYS_INLINE uint64_t digits_value(uint64_t c, int n) {
    const int half = 32 - 4 * n;
    c = ((c << half) << half) & 0x0F0F0F0F0F0F0F0FULL;
    c = (c * (10 * 256 + 1)) >> 8;
    c = ((c & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1)) >> 16;
    return ((c & 0x0000FFFF0000FFFFULL) * (10000 * 4294967296ULL + 1)) >> 32;
}

// 10^max(e, 0) and 10^max(-e, 0) for e = -22 .. 22, all exact doubles.
const double kTimes[] = {1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
                         1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1e1,
                         1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                         1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const double kOver[] = {1e22, 1e21, 1e20, 1e19, 1e18, 1e17, 1e16, 1e15, 1e14, 1e13, 1e12, 1e11,
                        1e10, 1e9,  1e8,  1e7,  1e6,  1e5,  1e4,  1e3,  1e2,  1e1,  1,    1,
                        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
                        1,    1,    1,    1,    1,    1,    1,    1,    1};

constexpr uint64_t kPow10u[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Appends the digits at s to m, eight at a time, while at least eight bytes
// are left before limit, and counts them in `held`. False when more than 19
// would be held, or the digits run on too close to limit.
ALWAYS_INLINE bool take_digits(const char*& s, const char* limit, uint64_t& m, int& held) {
    for (;;) {
        if (limit - s < 8) return false;
        const uint64_t c = load8(s);
        const int n = digit_run(c);
        held += n;
        m = m * kPow10u[n] + digits_value(c, n);
        s += n;
        if (n < 8) return held <= 19;
        if (held > 19) return false;
    }
}

#if defined(VALUE_PARSE_X87)
// m times 10^e, with e in -27 .. 27, as m * 10^max(e,0) / 10^max(-e,0) in
// long double: one of the two operations is exact, so the value is rounded
// once, to 64 bits, then to 53. That second rounding gives the correctly
// rounded double unless the first landed exactly on a midpoint between two
// doubles (the eleven dropped bits 10000000000): only then could the exact
// value lie on the other side of it. False there.
ALWAYS_INLINE bool extended_product(uint64_t m, int e, double& out) {
    static const long double kPow10l[] = {
        1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
        1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
        1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};  // exact: 5^27 < 2^64
    const long double r =
        static_cast<long double>(m) * kPow10l[e > 0 ? e : 0] / kPow10l[e < 0 ? -e : 0];
    uint64_t significand;
    std::memcpy(&significand, &r, sizeof significand);
    if ((significand & 0x7FF) == 0x400) return false;
    out = static_cast<double>(r);
    return true;
}
#endif

// Plain decimal text at p: an optional sign, digits with an optional point,
// an optional exponent, read in the window [p, limit), up to the first byte
// that cannot continue it. Gives the value strtod gives. False for any other form (no
// digit, hexadecimal, more than 19 significant digits, a number too long for
// the window) and where the value is not exact by one rounding. The usual
// forms take no branch on the parts that vary from one value to the next.
ALWAYS_INLINE bool fast_decimal(const value_mode& mode, const char* p, const char* limit,
                                double& out) {
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
    // Double operations carried out in more precision would round twice.
    (void)mode, (void)p, (void)limit, (void)out;
    return false;
#endif
    const bool negative = *p == '-';
    const char* s = p + (negative || *p == '+');
    if (limit - s < 9) return false;
    const uint64_t w = load8(s);
    const int whole = digit_run(w);  // digits before the point, up to 8
    uint64_t m = 0;
    int held = 0, e = 0;
    if (whole < 8) {
        // "0x" or "0X" after the sign starts a hexadecimal number.
        if ((w & 0xDFFF) == 0x5830) return false;
        // The first eight digits with the point taken out: the integer
        // digits, then the bytes behind the point.
        const bool point = ((w >> (8 * whole)) & 0xFF) == '.';
        const uint64_t low = (uint64_t{1} << (8 * whole)) - 1;
        const uint64_t after = point ? ~low : 0;
        const uint64_t joined = (w & ~after) | (load8(s + 1) & after);
        const int n = digit_run(joined);
        if (n == 0) return false;  // no digit at all
        m = digits_value(joined, n);
        s += n + point;
        e = whole - n;
        if (n == 8 && point) {
            // More digits behind the point. Zeros in front (of a number
            // below one) are not significant.
            held = 8 - zero_run(joined);
            const char* f = s;
            if (!take_digits(s, limit, m, held)) return false;
            e -= static_cast<int>(s - f);
        }
    } else {
        // A long integer part (its zeros in front are held too).
        if (!take_digits(s, limit, m, held)) return false;
        const bool point = *s == '.';
        s += point;
        const char* f = s;
        if (!take_digits(s, limit, m, held)) return false;
        e = -static_cast<int>(s - f);
    }
    if ((*s | 0x20) == 'e') {
        // The exponent counts only with a digit; at most four are read here.
        const char* x = s + 1;
        if (limit - x < 9) return false;
        const bool minus = *x == '-';
        x += minus || *x == '+';
        const uint64_t c = load8(x);
        const int k = digit_run(c);
        if (k > 0) {
            if (k > 4) return false;
            const int v = static_cast<int>(digits_value(c, k));
            e += minus ? -v : v;
        }
    }

    double value;
    if (m <= (uint64_t{1} << 53) && e >= -22 && e <= 22) {
        // Clinger: m and the powers are exact, and one of the two
        // operations is by 1, so there is one rounding. Two tables in place
        // of a choice between multiplying and dividing: no branch that the
        // sign of the exponent could make mispredicted.
        value = static_cast<double>(m) * kTimes[e + 22] / kOver[e + 22];
    } else if (m == 0) {
        value = 0.0;
    } else {
#if defined(VALUE_PARSE_X87)
        if (!mode.extended || e < -27 || e > 27 || !extended_product(m, e, value)) return false;
#else
        (void)mode;
        return false;
#endif
    }
    // The sign by its bit, again without a branch.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits ^= static_cast<uint64_t>(negative) << 63;
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

const char* token_end(const char* p, const char* end) {
    while (p < end && !is_separator(*p)) ++p;
    return p;
}

// Room the fast path reads in; a token nearer than this to the end of the
// text is read from a copy padded with blanks.
constexpr size_t kWindow = 48;

}  // namespace

value_mode current_value_mode() {
    value_mode mode;
#if defined(VALUE_PARSE_X87)
    // 1/3 rounded to 64 bits, and a product that needs the 64th bit; a
    // unit set to fewer bits (or an emulator of it) fails one of them.
    volatile long double one = 1.0L, three = 3.0L, a = 1.0L + 0x1p-63L, b = 1.0L + 0x1p-62L;
    long double third = one / three;
    long double product = a * b;
    uint64_t t, q;
    std::memcpy(&t, &third, sizeof t);
    std::memcpy(&q, &product, sizeof q);
    mode.extended = t == 0xAAAAAAAAAAAAAAABULL && q == 0x8000000000000003ULL;
#endif
    return mode;
}

namespace {

// The value that starts at p where fast_decimal cannot read it in place:
// near the end of the text, from a copy padded with blanks, or else as
// parse_double reads it. Kept out of line, away from the registers of the
// loop that reads values.
NOINLINE double value_at_slowly(const value_mode& mode, const char* p, const char* end) {
    double v;
    const size_t n = static_cast<size_t>(end - p);
    if (n < kWindow) {
        char copy[kWindow];
        std::memcpy(copy, p, n);
        std::memset(copy + n, ' ', kWindow - n);
        if (fast_decimal(mode, copy, copy + kWindow, v)) return v;
    }
    return parse_double(p, token_end(p, end));
}

// The double of the value that starts at p, whose text ends at or before
// end; the number's end is not needed.
ALWAYS_INLINE double value_at(const value_mode& mode, const char* p, const char* end) {
    double v;
    if (static_cast<size_t>(end - p) >= kWindow && fast_decimal(mode, p, end, v)) return v;
    return value_at_slowly(mode, p, end);
}

}  // namespace

const char* parse_value_at(const value_mode& mode, const char* p, const char* end,
                           double& out) {
    out = value_at(mode, p, end);
    return token_end(p, end);
}

bool read_values(const value_mode& mode, const char*& p, const char* end, int64_t n,
                 double* out, size_t stride) {
    if (n <= 0) return true;
    const char* block = p;
    uint64_t prev = 0;  // the byte before the block is part of a value
    while (block < end) {
        const uint64_t v = value_mask(block, end);
        uint64_t starts = v & ~((v << 1) | prev);
        while (starts != 0) {
            const char* at = block + __builtin_ctzll(starts);
            starts &= starts - 1;
            *out = value_at(mode, at, end);
            out += stride;
            if (--n == 0) {
                p = token_end(at, end);
                return true;
            }
        }
        prev = v >> 63;
        block = end - block > 64 ? block + 64 : end;
    }
    p = end;
    return false;
}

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
