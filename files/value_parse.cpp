#include "files/value_parse.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__GLIBC__) || defined(__APPLE__)
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#define VALUE_PARSE_STRTOD_L 1
#endif

#include "files/powers_of_ten.h"
#include "files/text_tokens.h"
#include "files/token_checks.h"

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

namespace snp::files {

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
    const long double r =
        static_cast<long double>(m) * kPow10Extended[e > 0 ? e : 0] / kPow10Extended[e < 0 ? -e : 0];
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
        // operations is by 1, so there is one rounding. Both operations in
        // place of a choice between multiplying and dividing: no branch that
        // the sign of the exponent could make mispredicted.
        value = static_cast<double>(m) * kPow10Double[static_cast<size_t>(e > 0 ? e : 0)] /
                kPow10Double[static_cast<size_t>(e < 0 ? -e : 0)];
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

// fast_decimal on the n bytes at p copied into a window padded with blanks,
// which no number runs into.
bool decimal_from_copy(const value_mode& mode, const char* p, size_t n, double& out) {
    if (n >= kWindow) return false;
    char copy[kWindow];
    std::memcpy(copy, p, n);
    std::memset(copy + n, ' ', kWindow - n);
    return fast_decimal(mode, copy, copy + kWindow, out);
}

}  // namespace

value_mode current_value_mode() {
    value_mode mode;
    mode.extended = extended_precision_usable();
    return mode;
}

namespace {

// The value that starts at p where fast_decimal cannot read it in place:
// near the end of the text, from a copy padded with blanks, or else as
// parse_double reads it. Kept out of line, away from the registers of the
// loop that reads values.
NOINLINE double value_at_slowly(const value_mode& mode, const char* p, const char* end) {
    double v;
    if (decimal_from_copy(mode, p, static_cast<size_t>(end - p), v)) return v;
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
                 double* out, size_t stride, token_misses* missed) {
    if (n <= 0) return true;
    const char* block = p;
    uint64_t prev = 0;  // the byte before the block is part of a value
    int64_t read = 0;
    while (block < end) {
        const uint64_t v = value_mask(block, end);
        uint64_t starts = v & ~((v << 1) | prev);
        while (starts != 0) {
            const char* at = block + __builtin_ctzll(starts);
            starts &= starts - 1;
            const double value = value_at(mode, at, end);
            *out = value;
            // Only a 0 can come from a token with no number in front, and
            // none that starts with a digit (nearly all) does.
            if (missed && !is_digit(*at) && value == 0.0 &&
                !number_in_front(at, token_end(at, end)))
                missed->note(read);
            ++read;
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
    // The first byte after an optional sign says what kind of number it is.
    const char* q = p < end && *p == '+' ? p + 1 : p;
    const char* d = q == p && q < end && *q == '-' ? q + 1 : q;
    const bool decimal = d < end && (is_digit(*d) || *d == '.') &&
                         !(d[0] == '0' && d + 1 < end && (d[1] == 'x' || d[1] == 'X'));
    if (decimal) {
        double v;
        // A token too long for the window has more than 19 digits or a
        // long exponent: strtod in the C locale reads it. (Not the
        // library's from_chars for double: it needs a newer C++ runtime
        // than MATLAB loads.)
        if (decimal_from_copy(value_mode{}, p, static_cast<size_t>(end - p), v)) return v;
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

}  // namespace snp::files
