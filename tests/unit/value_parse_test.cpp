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

#include "files/value_parse.h"

namespace {

using text_file::parse_double;
using text_file::reads_as_one;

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

}  // namespace
