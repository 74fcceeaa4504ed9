// Number formats: which texts are accepted, and that every accepted one
// prints the bytes the C library prints for the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/test_files.h"
#include "core/failure.h"
#include "files/number_format.h"
#include "files/text_matrix_writer.h"
#include "files/value_printer.h"

namespace {

using namespace snp::files;
using snp::failure;

// What parse_number_format makes of a text: ok, or the code it raised.
enum class S { ok, too_long, no_conversion, many_conversions, bad_conversion, too_wide, other };

S status_of(const char* text, number_format* out = nullptr) {
    try {
        number_format f = parse_number_format(text);
        if (out) *out = f;
        return S::ok;
    } catch (const snp::failure_error& e) {
        switch (e.code) {
            case failure::format_too_long: return S::too_long;
            case failure::format_no_conversion: return S::no_conversion;
            case failure::format_many_conversions: return S::many_conversions;
            case failure::format_bad_conversion: return S::bad_conversion;
            case failure::format_too_wide: return S::too_wide;
            default: return S::other;
        }
    }
}

std::ostream& operator<<(std::ostream& o, S s) { return o << static_cast<int>(s); }

TEST(NumberFormat, AcceptsOnlyFormatsOfOneDouble) {
    struct Case {
        const char* text;
        S want;
    } cases[] = {
        {"%f", S::ok}, {"%F", S::ok}, {"%e", S::ok}, {"%E", S::ok}, {"%g", S::ok},
        {"%G", S::ok}, {"%a", S::ok}, {"%A", S::ok}, {"%lf", S::ok}, {"%.17g ", S::ok},
        {" %d", S::ok}, {"%-+ #012.3e", S::ok}, {"%00005.f", S::ok}, {"%999.999f", S::ok},
        {"x=%g%%\t", S::ok}, {"%%%g%%", S::ok}, {"\n%g\n", S::ok},
        {"", S::no_conversion}, {"abc", S::no_conversion}, {"%%", S::no_conversion},
        {"%f%f", S::many_conversions}, {"%g %g", S::many_conversions},
        {"%d", S::bad_conversion}, {" %d ", S::bad_conversion}, {"%d ", S::bad_conversion},
        {"  %d", S::bad_conversion}, {" %i", S::bad_conversion}, {"%u", S::bad_conversion},
        {"%x", S::bad_conversion}, {"%o", S::bad_conversion}, {"%c", S::bad_conversion},
        {"%s", S::bad_conversion}, {"%n", S::bad_conversion}, {"%p", S::bad_conversion},
        {"%Lf", S::bad_conversion}, {"%llf", S::bad_conversion}, {"%hf", S::bad_conversion},
        {"%zf", S::bad_conversion}, {"%jf", S::bad_conversion}, {"%qf", S::bad_conversion},
        {"%*f", S::bad_conversion}, {"%.*f", S::bad_conversion}, {"%1$f", S::bad_conversion},
        {"%'f", S::bad_conversion}, {"%If", S::bad_conversion}, {"%", S::bad_conversion},
        {"%g %", S::bad_conversion}, {"%g %s", S::bad_conversion}, {"%.3", S::bad_conversion},
        {"%1000f", S::ok}, {"%.1000f", S::ok}, {"%16777216.16777216e", S::ok},
        {"%16777217f", S::too_wide}, {"%.16777217f", S::too_wide},
        {"%99999999999999999999f", S::too_wide}, {"%.99999999999999999999f", S::too_wide},
    };
    for (const auto& c : cases) {
        number_format f;
        EXPECT_EQ(status_of(c.text, &f), c.want) << '"' << c.text << '"';
    }
    std::string longest(kMaxFormatLength - 2, 'x');
    number_format f;
    EXPECT_EQ(status_of((longest + "%g").c_str(), &f), S::ok);
    EXPECT_EQ(status_of((longest + "x%g").c_str(), &f), S::too_long);
}

TEST(NumberFormat, ParsedFields) {
    number_format f;
    ASSERT_EQ(status_of("a%%b%-+ #07.3lEc%%", &f), S::ok);
    EXPECT_EQ(f.prefix, "a%b");
    EXPECT_EQ(f.suffix, "c%");
    EXPECT_TRUE(f.left && f.plus && f.space && f.alt && f.zero);
    EXPECT_EQ(f.width, 7);
    EXPECT_EQ(f.precision, 3);
    EXPECT_EQ(f.conversion, 'E');
    ASSERT_EQ(status_of(" %d", &f), S::ok);
    EXPECT_EQ(f.prefix, " ");
    EXPECT_EQ(f.precision, 0);
    EXPECT_EQ(f.conversion, 'f');
    ASSERT_EQ(status_of("%.g", &f), S::ok);
    EXPECT_EQ(f.precision, 0);
    EXPECT_GE(make_value_printer(f).max_bytes, 340u);
}

// Values where printing goes wrong if it goes wrong anywhere.
std::vector<double> adversarial_values() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {
        0.0, -0.0, inf, -inf, std::nan(""), -std::nan(""),
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(), std::nextafter(std::numeric_limits<double>::min(), 0.0),
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        0.5, 1.5, 2.5, -0.5, -2.5, 0.05, 0.15, 0.25, 0.35, 2.675, 1.005, 9.5, 99.5, 999999.5,
        9999995.0, 0.000099999, 0.0001, 0.00001, 1e-5, 123456.5, 1234567.0, 1e15 + 0.5,
        0x1p52, 0x1p53, 0x1p53 + 2, 0x1p63, 0x1p64, 1e16, 1e17, 1e21, 1e22, 1e23, 1e100,
        1e300, 1e308, 5e-324, 1e-310, 1.0 / 3, 2.0 / 3, 0.1, 0.2, 0.3, 1, 2, 10, 100,
        9.999999999999999e22, 4.35, 0.7, 3.14159, -7, 255, 65535, 4294967295.0,
        std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), std::nextafter(10.0, 0.0),
    };
    for (int e = -30; e <= 30; ++e) {
        double p = std::pow(10.0, e);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, inf));
        v.push_back(-p * 0.5);
    }
    return v;
}

// Halfway cases of every digit count and scale, and their neighbours:
// where rounding a decimal digit string goes wrong if anything does.
std::vector<double> near_ties() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v;
    std::mt19937_64 g(17);
    for (int digits = 1; digits <= 17; ++digits) {
        for (int k = 0; k < 6; ++k) {
            double d = std::floor(std::pow(10.0, digits - 1) * (1 + 8.99 * ((g() >> 11) * 0x1p-53)));
            double tie = d + 0.5;
            for (int e = -12; e <= 12; e += 3) {
                double scale = std::pow(10.0, e);
                double t = tie * scale;
                for (double x : {t, std::nextafter(t, 0.0), std::nextafter(t, inf)}) v.push_back(x);
            }
            v.push_back(tie);
            v.push_back(std::ldexp(tie, -3));  // binary fractions: exact ties under %f
        }
    }
    return v;
}

std::vector<double> random_values(size_t n, unsigned seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> exponent(-320, 308);
    std::vector<double> v;
    for (size_t k = 0; k < n; ++k) {
        switch (k % 4) {
            case 0: {  // any bit pattern: NaN payloads and denormals included
                uint64_t bits = g();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                v.push_back(d);
                break;
            }
            case 1: v.push_back(normal(g) * std::pow(10.0, exponent(g))); break;
            case 2: v.push_back(normal(g) * 1000); break;
            default: v.push_back(std::round(normal(g) * 3));  // small whole numbers
        }
    }
    return v;
}

std::string reference(const char* text, double v) {
    // The test's own literal or a text the parser accepted: one double.
    if (std::strcmp(text, " %d") == 0) text = " %.0f";
    char buf[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(buf, sizeof buf, text, v);
#pragma GCC diagnostic pop
    return std::string(buf, static_cast<size_t>(n));
}

std::string printed(const value_printer& p, double v) {
    std::vector<char> out(p.max_bytes + 1);
    size_t n = print_value(p, v, out.data());
    EXPECT_LE(n, p.max_bytes);
    return std::string(out.data(), n);
}

// Every flag, width and precision shape of every conversion, fast path or
// not, against the C library printing the same format text.
TEST(NumberFormat, PrintsTheBytesPrintfPrints) {
    std::vector<std::string> formats;
    const char* flags[] = {"", "-", "+", " ", "#", "0", "-+", "+ ", "- ", "0+", "#-"};
    const char* widths[] = {"", "1", "25"};
    const char* precisions[] = {"", ".", ".0", ".1", ".6", ".17", ".40"};
    for (const char* conv : {"f", "F", "e", "E", "g", "G", "a", "A"})
        for (const char* fl : flags)
            for (const char* w : widths)
                for (const char* pr : precisions)
                    formats.push_back(std::string("%") + fl + w + pr + conv);
    for (const char* extra : {" %d", "%lf", "%.17g ", "%.6g ", "<%g>", "%%%.2f%%", "\t%.0f",
                              "%.999f", "%.999e", "%.999g", "%-999.3f", "%999.999a",
                              "%1000.3f", "%.1000f", "%-1200e", "x%.1500g", "%2000.1100a"})
        formats.push_back(extra);

    std::vector<double> values = adversarial_values();
    std::vector<double> more = random_values(100, 7);
    values.insert(values.end(), more.begin(), more.end());
    size_t compared = 0;
    for (const std::string& text : formats) {
        number_format f;
        ASSERT_EQ(status_of(text.c_str(), &f), S::ok) << text;
        value_printer p = make_value_printer(f);
        for (double v : values) {
            ASSERT_EQ(printed(p, v), reference(text.c_str(), v)) << "format \"" << text << "\"";
            ++compared;
        }
    }
    EXPECT_GT(compared, 500000u);
}

// Every conversion and precision, up to and past the exact powers of ten, on
// values next to rounding ties and at the ends of the range.
TEST(NumberFormat, RoundsLikePrintfNextToTies) {
    std::vector<double> values = near_ties();
    std::vector<double> ends = adversarial_values();
    values.insert(values.end(), ends.begin(), ends.end());
    for (const char* conv : {"f", "e", "g", "G"})
        for (const char* pr : {"", ".0", ".1", ".2", ".3", ".5", ".8", ".12", ".14", ".15", ".16", ".17", ".18", ".19", ".22", ".23", ".26", ".27", ".28"}) {
            std::string text = std::string("%") + pr + conv;
            number_format f;
            ASSERT_EQ(status_of(text.c_str(), &f), S::ok);
            value_printer p = make_value_printer(f);
            for (double v : values) {
                ASSERT_EQ(printed(p, v), reference(text.c_str(), v)) << text;
                ASSERT_EQ(printed(p, -v), reference(text.c_str(), -v)) << text;
            }
        }
}

// The formats the fast path serves, on many more values.
TEST(NumberFormat, FastPathOnManyRandomValues) {
    std::vector<double> values = random_values(40000, 11);
    for (const char* text : {"%.17g ", "%.6g ", "%g", "%.0f", " %d", "%.3f", "%e", "%.12E",
                             "%+.4g", "% 10.2f", "%-12.5e|", "%.16g", "%F"}) {
        number_format f;
        ASSERT_EQ(status_of(text, &f), S::ok);
        value_printer p = make_value_printer(f);
        EXPECT_TRUE(p.exact_fast) << text;
        for (double v : values) ASSERT_EQ(printed(p, v), reference(text, v)) << text;
    }
}

std::string temp_path(const char* name) { return ::temp_path("number_format_test_", name); }


// Rows of a column-major matrix, across several block flushes: rows copied
// out in tiles (a partial last tile too), and rows too long for a tile.
TEST(TextMatrixWriter, WritesRowsThroughBlocks) {
    struct Shape {
        int32_t rows, cols;
    } shapes[] = {{3001, 41}, {3, 140000}, {1, 50}, {300, 1}};
    for (const Shape& s : shapes) {
        std::vector<double> m = random_values(size_t(s.rows) * s.cols, 3);
        number_format f;
        ASSERT_EQ(status_of("%.17g ", &f), S::ok);
        value_printer p = make_value_printer(f);
        std::string want;
        for (int32_t i = 0; i < s.rows; ++i) {
            for (int32_t j = 0; j < s.cols; ++j)
                want += reference("%.17g ", m[i + size_t(s.rows) * j]);
            want += '\n';
        }
        std::string path = temp_path("blocks.txt");
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(file);
        EXPECT_NO_THROW(write_text_matrix(fileno(file), m.data(), s.rows, s.cols, p));
        EXPECT_EQ(std::fclose(file), 0);
        EXPECT_EQ(read_all(path), want) << s.rows << " x " << s.cols;
        std::remove(path.c_str());
        if (s.rows == 3001) {
            EXPECT_GT(want.size(), 2 * kWriteBlockBytes);
        }
    }
}

TEST(TextMatrixWriter, ReportsAFullDisk) {
    number_format f;
    ASSERT_EQ(status_of("%g ", &f), S::ok);
    value_printer p = make_value_printer(f);
    std::vector<double> small = {1, 2, 3, 4};
    std::vector<double> large = random_values(400000, 5);
    for (const auto* m : {&small, &large}) {
        std::FILE* file = std::fopen("/dev/full", "w");
        ASSERT_TRUE(file);
        std::setvbuf(file, nullptr, _IONBF, 0);
        try {
            write_text_matrix(fileno(file), m->data(), 2, static_cast<int32_t>(m->size() / 2), p);
            ADD_FAILURE() << "a full disk was not reported";
        } catch (const snp::failure_error& e) {
            EXPECT_EQ(e.code, failure::disk_full);
        }
        std::fclose(file);
    }
}

}  // namespace
