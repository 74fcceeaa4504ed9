// The token conversions against the C library itself: parse_double must give
// the bits strtod gives (C locale) for every token, reads_as_one must agree
// with strtol(token) == 1. Random and adversarial tokens: printf output of
// random bit patterns, long digit strings, exact halfway points between
// neighbouring doubles, overflow and underflow, hexadecimal, inf and nan
// spellings, signs, leading white space and trailing junk.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files/text_tokens.h"
#include "files/value_parse.h"

namespace {

using snp::files::parse_double;
using snp::files::reads_as_one;
using snp::files::value_mode;

uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Exact-size copy, so that a read past the token is an ASan error.
double parse(const std::string& s) {
    std::unique_ptr<char[]> b(new char[s.size() + 1]);
    std::memcpy(b.get(), s.data(), s.size());
    return parse_double(b.get(), b.get() + s.size());
}

void expect_as_strtod(const std::string& s) {
    double want = std::strtod(s.c_str(), nullptr);
    double got = parse(s);
    ASSERT_EQ(bits_of(got), bits_of(want)) << "'" << s << "': got " << got << " want " << want;
}

std::string printed(const char* fmt, double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

TEST(ValueParse, Locale) { ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C"); }

TEST(ValueParse, AdversarialTokens) {
    const char* tokens[] = {
        "0", "-0", "+0", "00", "0.000", "1", "+1", "-1", "1.5", "+1.5", "-1.5", ".5", "+.5", "-.5",
        "5.", ".", "-.", "+.", "e5", ".e5", "1e", "1e+", "1e-", "1e5", "1E5", "1e+05", "1.5e-3x",
        "1,5", "1.5abc", "1d5", "+-1", "-+1", "++1", "--1", "", "+", "-", "\r1.25", "\v\f+2",
        "\r", "abc", "NA", "#", "inf", "INF", "-inf", "+Inf", "infinity", "Infinity", "infinit",
        "infx", "nan", "NaN", "-nan", "+nan", "nan(123)", "nan(0x7ff)", "nan(", "nan()", "nanx",
        "0x1p3", "0X1.8P1", "-0x1p-1074", "0x", "0xg", "0x.8", "0x1.fffffffffffff8p1023",
        "0x1p1024", "+0x10", "1e400", "-1e400", "1e-400", "-1e-400", "1e99999999999999999999",
        "1e-99999999999999999999", "4.9e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "2.2250738585072011e-308", "2.2250738585072014e-308",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
        "9007199254740993", "9007199254740992.5", "0.1", "0.30000000000000004",
        "123456789012345678901234567890", "0.000000000000000000000000000000000001e-290",
        "00000000000000000000000000000000000000001e-400",
    };
    for (const char* t : tokens) expect_as_strtod(t);
}

TEST(ValueParse, RandomTokens) {
    std::mt19937_64 rng(99);
    const char* formats[] = {"%.17g", "%.6g", "%a", "%.20e", "%.0f", "%g", "%.3f", "%.25g", "%A"};
    const char* prefixes[] = {"", "", "", "+", "\r", "\v+", "\f-"};
    const char* suffixes[] = {"", "", "", "x", "\r", "e", "e+", ".5", ",1"};
    for (int i = 0; i < 200000; ++i) {
        std::string s;
        int kind = static_cast<int>(rng() % 3);
        if (kind == 0) {
            // Any bit pattern, printed.
            uint64_t b = rng();
            double v;
            std::memcpy(&v, &b, sizeof v);
            s = printed(formats[rng() % (sizeof formats / sizeof *formats)], v);
        } else if (kind == 1) {
            // Digits, point and exponent in random amounts.
            size_t n = 1 + rng() % 40;
            for (size_t k = 0; k < n; ++k) s.push_back(static_cast<char>('0' + rng() % 10));
            if (rng() % 2) s.insert(rng() % (s.size() + 1), ".");
            if (rng() % 2) s += "e" + std::to_string(static_cast<int>(rng() % 800) - 400);
        } else {
            // Exactly halfway between two neighbouring doubles (long double
            // holds the midpoint exactly), and just off it.
            double v = std::ldexp(static_cast<double>(rng() >> 11) / 9007199254740992.0 + 0.5,
                                  static_cast<int>(rng() % 2000) - 1000);
            long double mid = (static_cast<long double>(v) + std::nextafter(v, INFINITY)) / 2;
            char buf[256];
            std::snprintf(buf, sizeof buf, "%.60Le", mid);
            s = buf;
            if (rng() % 3 == 0) {
                size_t e = s.find('e');
                s[e - 1] = static_cast<char>('0' + rng() % 10);
            }
        }
        s = prefixes[rng() % (sizeof prefixes / sizeof *prefixes)] + s +
            suffixes[rng() % (sizeof suffixes / sizeof *suffixes)];
        expect_as_strtod(s);
    }
}

TEST(ValueParse, ReadsAsOne) {
    struct Case {
        const char* token;
        bool one;
    } cases[] = {
        {"1", true},    {"01", true},  {"+1", true},  {"1.7", true},    {"1\r", true},
        {"\r1", true},  {"1e5", true}, {"0001x", true}, {"+0001", true}, {"0", false},
        {"2", false},   {"-1", false}, {"0.9", false}, {"abc", false},  {"", false},
        {"+", false},   {"++1", false}, {"10", false}, {"11", false},   {"-01", false},
        // strtol gives 4294967297, which a cut to 32 bits would make 1: the
        // value is not the integer 1, and the bit stays clear.
        {"4294967297", false}, {"99999999999999999999999", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reads_as_one(c.token, c.token + std::strlen(c.token)), c.one) << c.token;
    }
    std::mt19937 rng(5);
    const char* parts[] = {"0", "1", "2", "+", "-", "\r", "\v", ".", "x", "9"};
    for (int i = 0; i < 100000; ++i) {
        std::string s;
        size_t n = rng() % 8;
        for (size_t k = 0; k < n; ++k) s += parts[rng() % (sizeof parts / sizeof *parts)];
        std::unique_ptr<char[]> b(new char[s.size() + 1]);
        std::memcpy(b.get(), s.data(), s.size());
        bool want = std::strtol(s.c_str(), nullptr, 10) == 1;
        ASSERT_EQ(reads_as_one(b.get(), b.get() + s.size()), want) << "'" << s << "'";
    }
}


// The fast path of parse_value_at, and its fallbacks, against strtod: with
// the extended (x87) path as this machine allows it and without it; the
// token alone in an exact-size buffer (read from a padded copy near the end
// of the text), and followed by a blank or tab and digits that must not be
// taken into it (read in place). The token's end must come back too.
std::vector<value_mode> value_modes() {
    std::vector<value_mode> modes{value_mode{}};
    value_mode current = snp::files::current_value_mode();
    if (current.extended) modes.push_back(current);
    return modes;
}

void expect_value_at_as_strtod(const std::string& token) {
    static const std::vector<value_mode> modes = value_modes();
    const double want = std::strtod(token.c_str(), nullptr);
    const std::string contexts[] = {token, token + " " + std::string(70, '7'),
                                    token + "\t1e5 " + std::string(60, '.')};
    for (const value_mode& mode : modes) {
        for (const std::string& text : contexts) {
            std::unique_ptr<char[]> b(new char[text.size()]);
            std::memcpy(b.get(), text.data(), text.size());
            double got = -1.0;
            const char* end = snp::files::parse_value_at(mode, b.get(), b.get() + text.size(), got);
            ASSERT_EQ(bits_of(got), bits_of(want))
                << "'" << token << "' (" << text.size() << " bytes, extended " << mode.extended
                << "): got " << got << " want " << want;
            ASSERT_EQ(end - b.get(), static_cast<std::ptrdiff_t>(token.size())) << "'" << token << "'";
        }
    }
}

TEST(ValueParse, ValueAtAdversarialTokens) {
    const char* tokens[] = {
        // Signs, zeros, points.
        "0", "-0", "+0", "00", "-00", "0.", "-0.", ".0", "-.0", "0.000", "-0.000", "-0e5", "0e-999",
        "-0.0e-0", "000000000000000000000000000", "-0000000000000000000001.5", "1", "+1", "-1",
        "1.5", ".5", "+.5", "-.5", "5.", "5.e3", "1.e", ".", "-.", "+.", ".e5", "-", "+", "+-1",
        "-+1", "++1", "--1", "e5", "E5",
        // Exponents with and without digits, and with many.
        "1e", "1e+", "1e-", "1E", "1e5", "1E5", "1e+05", "1e-07", "1e0005", "1e00005",
        "1e+0000000000000000022", "1e22", "1e23", "1e-22", "1e-23", "1e27", "1e-27", "1e28",
        "1e-28", "1e300", "1e+300", "-1e-300", "1e308", "1e309", "1e-324", "5e-324", "1e99999",
        "1e-99999", "1.5e-3x", "1.5e5.5", "2e3e4",
        // What follows a number but is no part of it.
        "1,5", "1.5abc", "1d5", "12.34.56", "7\r", "8\r\r", "1\v", "0.5\f", "3#", "1-2", "1+2",
        // Not decimal: hexadecimal, inf, nan, leading white space.
        "0x", "0x1p3", "-0x1p-2", "+0X1.8P1", "0x.8", "00x1", "0.x1", "1x", "inf", "-inf",
        "Infinity", "nan", "-nan(12)", "\r1.25", "\v\f+2", "\r", "abc", "#", "NA",
        // Digit counts around 8, 16, 19 and 2^53.
        "12345678", "123456789", "1234567.8", "12345678.9", "0.12345678", "0.123456789",
        "1234567890123456", "12345678901234567", "1234567890123456789", "12345678901234567890",
        "9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995",
        "900719925474099.3", "9007199254740993e-16", "18446744073709551615",
        "18446744073709551616", "9999999999999999999", "0.9999999999999999999",
        "0.00000000000000000000000000001", "0.000000000000000000000000000012345678901234567",
        "0.12345678901234566", "0.12345678901234567", "-1.5e-07", "3", "-698.981",
        "1.7976931348623157e308", "2.2250738585072014e-308", "4.9406564584124654e-324",
        // Exact midpoints between neighbouring doubles, and next to them.
        "9007199254740993", "9007199254740993.0000000001", "9007199254740992.9999999999",
        "1152921504606847104", "1152921504606847105", "1152921504606847103",
        "4503599627370497.5", "2251799813685248.25", "2251799813685248.75",
    };
    for (const char* t : tokens) expect_value_at_as_strtod(t);
}

// Decimal text in the forms the fast path reads, in random amounts: sign,
// integer digits (some zeros in front), point, fraction (some zeros in
// front), exponent (some without digits, some with many), and what may
// follow.
std::string random_decimal(std::mt19937_64& rng) {
    std::string s;
    const char* signs[] = {"", "", "-", "+"};
    s += signs[rng() % 4];
    auto digits = [&](size_t n, bool zeros_first) {
        size_t z = zeros_first ? rng() % (n + 1) : 0;
        for (size_t k = 0; k < n; ++k) s.push_back(k < z ? '0' : static_cast<char>('0' + rng() % 10));
    };
    size_t whole = rng() % 3 == 0 ? rng() % 22 : rng() % 8;
    digits(whole, rng() % 4 == 0);
    if (rng() % 4 != 0) {
        s += '.';
        digits(rng() % 3 == 0 ? rng() % 24 : rng() % 10, rng() % 3 == 0);
    }
    if (rng() % 3 == 0) {
        s += rng() % 2 ? 'e' : 'E';
        const char* esigns[] = {"", "-", "+", "-"};
        s += esigns[rng() % 4];
        size_t n = rng() % 8 == 0 ? rng() % 7 : 1 + rng() % 3;
        digits(n, rng() % 4 == 0);
    }
    const char* tails[] = {"", "", "", "", "x", "\r", "e", ".5", ",1", "e+", "-", "0x"};
    s += tails[rng() % (sizeof tails / sizeof *tails)];
    return s;
}

TEST(ValueParse, ValueAtRandomDecimals) {
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 150000; ++i) {
        std::string s = random_decimal(rng);
        if (s.empty()) continue;
        expect_value_at_as_strtod(s);
    }
}

TEST(ValueParse, ValueAtPrintedDoubles) {
    // The printf forms of text matrix files, of any bit pattern and of
    // values of the sizes such files hold.
    std::mt19937_64 rng(77);
    const char* formats[] = {"%.17g", "%.6g", "%.15g", "%.16g", "%.18g", "%.19g", "%.20g",
                             "%.10e", "%.3f", "%g", "%.0f", "%.12f"};
    for (int i = 0; i < 150000; ++i) {
        double v;
        if (rng() % 2) {
            uint64_t b = rng();
            std::memcpy(&v, &b, sizeof v);
        } else {
            v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 120);
            if (rng() % 2) v = -v;
        }
        std::string s = printed(formats[rng() % (sizeof formats / sizeof *formats)], v);
        expect_value_at_as_strtod(s);
    }
}

// Decimal numbers of at most 19 digits, times 10^e with |e| <= 27, that lie
// exactly halfway between two neighbouring doubles (strtod rounds them to
// the even one), and their neighbours one unit in the last digit away. A
// midpoint is t * 2^k with t odd in [2^53, 2^54); it has such a short
// decimal form when 5^e divides t (e >= 0) or for small negative k.
TEST(ValueParse, ValueAtShortMidpoints) {
    std::mt19937_64 rng(1234);
    const uint64_t two53 = uint64_t{1} << 53;
    int tried = 0;
    auto check = [&](uint64_t m, int e) {
        for (int64_t d : {-1, 0, 1}) {
            uint64_t mm = m + static_cast<uint64_t>(d);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%llue%d", static_cast<unsigned long long>(mm), e);
            expect_value_at_as_strtod(buf);
            // The same number with its point inside the digits.
            std::string digits = std::to_string(mm);
            if (e < 0 && static_cast<size_t>(-e) < digits.size()) {
                std::string with_point = digits;
                with_point.insert(digits.size() - static_cast<size_t>(-e), ".");
                expect_value_at_as_strtod(with_point);
            }
            ++tried;
        }
    };
    for (int i = 0; i < 20000; ++i) {
        // t = 5^e * j odd in [2^53, 2^54); midpoint t * 2^k, k >= e so that
        // m = t * 2^k / 10^e = j * 2^(k - e) is a whole number.
        int e = static_cast<int>(rng() % 28);
        uint64_t five = 1;
        for (int k = 0; k < e; ++k) five *= 5;
        if (five > two53) continue;
        uint64_t lo = (two53 + five - 1) / five, hi = (2 * two53 - 1) / five;
        if (lo > hi) continue;
        uint64_t j = lo + rng() % (hi - lo + 1);
        if (j % 2 == 0) j = j + 1 <= hi ? j + 1 : j - 1;
        if (j < lo || j % 2 == 0) continue;
        int extra = static_cast<int>(rng() % 12);  // k - e
        uint64_t m = j << extra;
        if (m / (uint64_t{1} << extra) != j || m >= 10000000000000000000ULL) continue;
        check(m, e);
    }
    for (int i = 0; i < 20000; ++i) {
        // Midpoints t / 2^b for b = 1 .. 4: m = t * 5^b, e = -b.
        int b = 1 + static_cast<int>(rng() % 4);
        uint64_t t = two53 + (rng() % (two53 / 2)) * 2 + 1;
        uint64_t five = 1;
        for (int k = 0; k < b; ++k) five *= 5;
        if (t > 10000000000000000000ULL / five) continue;
        check(t * five, -b);
    }
    EXPECT_GT(tried, 50000);
}

TEST(ValueParse, ValueAtNearMidpoints) {
    // The 19-digit decimal nearest to a midpoint between two doubles: often
    // within half a unit of 64 bits of it, where a long double result lands
    // on the midpoint itself and says nothing of the side the exact value
    // lies on. Exponents across the extended path's limit of 10^27 and past.
    std::mt19937_64 rng(4321);
    for (int i = 0; i < 100000; ++i) {
        double v = std::ldexp(static_cast<double>(rng() >> 11) / 9007199254740992.0 + 0.5,
                              static_cast<int>(rng() % 240) - 120);
        long double mid = (static_cast<long double>(v) + std::nextafter(v, INFINITY)) / 2;
        char buf[64];
        std::snprintf(buf, sizeof buf, rng() % 2 ? "%.18Le" : "-%.18Le", mid);
        expect_value_at_as_strtod(buf);
    }
}

TEST(ValueParse, ValueAtRandomDigitsAndExponents) {
    // m of 1 to 19 digits, e across the fast path's limits and beyond.
    std::mt19937_64 rng(31);
    for (int i = 0; i < 100000; ++i) {
        int n = 1 + static_cast<int>(rng() % 19);
        uint64_t m = 0;
        for (int k = 0; k < n; ++k) m = m * 10 + rng() % 10;
        int e = static_cast<int>(rng() % 71) - 35;
        char buf[64];
        std::snprintf(buf, sizeof buf, rng() % 2 ? "%llue%d" : "-%llue%+d",
                      static_cast<unsigned long long>(m), e);
        expect_value_at_as_strtod(buf);
    }
}

TEST(ValueParse, ExtendedModeProbe) {
    // Where long double has 64 bits (x86), the unit rounds to them unless
    // run under an emulator; the fast path then uses them.
    value_mode mode = snp::files::current_value_mode();
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
    if (!mode.extended) GTEST_SKIP() << "x87 precision is not 64 bits here (emulated?)";
    EXPECT_TRUE(mode.extended);
#else
    EXPECT_FALSE(mode.extended);
#endif
}

// read_values on random lines against the plain walk: next_token, then
// strtod on each token; also where p is left and when the line runs out.
TEST(ValueParse, ReadValuesAgreeWithPlainWalk) {
    std::mt19937_64 rng(8);
    const std::vector<value_mode> modes = value_modes();
    const char* odd[] = {"abc", "\r", "1\r", "inf", "-nan", "0x1p4", ".", "1e", "+", "#"};
    for (int trial = 0; trial < 4000; ++trial) {
        std::string line;
        size_t values = rng() % 4 == 0 ? rng() % 200 : rng() % 20;
        if (rng() % 3 == 0) line += std::string(rng() % 70, rng() % 2 ? ' ' : '\t');
        for (size_t k = 0; k < values; ++k) {
            std::string t = rng() % 10 == 0 ? odd[rng() % (sizeof odd / sizeof *odd)]
                                            : random_decimal(rng);
            if (t.empty()) t = "0";
            line += t;
            size_t gap = rng() % 6 == 0 ? 1 + rng() % 70 : 1;
            for (size_t g = 0; g < gap; ++g) line += rng() % 3 ? ' ' : '\t';
        }
        if (rng() % 2 && !line.empty()) line.pop_back();
        std::unique_ptr<char[]> b(new char[line.size() + 1]);
        std::memcpy(b.get(), line.data(), line.size());
        const char* begin = b.get();
        const char* end = begin + line.size();
        // The plain walk.
        std::vector<snp::files::token> tokens;
        const char* q = begin;
        snp::files::token t;
        while (snp::files::next_token(q, end, t)) tokens.push_back(t);
        for (int pick = 0; pick < 4; ++pick) {
            int64_t skip = static_cast<int64_t>(rng() % (tokens.size() + 2));
            int64_t n = static_cast<int64_t>(rng() % (tokens.size() + 3));
            int64_t left = skip;
            const char* p = snp::files::skip_values(begin, end, left);
            if (left > 0) continue;
            for (const value_mode& mode : modes) {
                const char* r = p;
                std::vector<double> got(static_cast<size_t>(2 * n + 1), -7.0);
                bool ok = snp::files::read_values(mode, r, end, n, got.data(), 2);
                bool enough = static_cast<size_t>(skip + n) <= tokens.size();
                ASSERT_EQ(ok, enough) << "'" << line << "' skip " << skip << " n " << n;
                int64_t found = enough ? n : static_cast<int64_t>(tokens.size()) - skip;
                for (int64_t k = 0; k < found; ++k) {
                    const snp::files::token& u = tokens[static_cast<size_t>(skip + k)];
                    double want = snp::files::parse_double_reference(u.begin, u.end);
                    ASSERT_EQ(bits_of(got[static_cast<size_t>(2 * k)]), bits_of(want))
                        << "'" << std::string(u.begin, u.end) << "' in '" << line << "'";
                    ASSERT_EQ(got[static_cast<size_t>(2 * k + 1)], -7.0);  // stride kept
                }
                if (enough && n > 0) {
                    ASSERT_EQ(r, tokens[static_cast<size_t>(skip + n - 1)].end) << "'" << line << "'";
                }
            }
        }
    }
}

}  // namespace
