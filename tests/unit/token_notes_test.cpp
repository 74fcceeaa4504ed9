// Tokens whose written reading may mislead, as the readers note them: a
// value with no number in front (strtod consumes nothing, so it reads as 0)
// and a value other than the integers 0 and 1 (strtol). The C library's
// own strtod and strtol, with their end pointers, are the reference; the
// block forms must note exactly what a plain token walk notes, and the
// whole-file readers say where the first was (line, value number).
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files/bit_table.h"
#include "files/row_slice.h"
#include "files/text_size.h"
#include "files/text_tokens.h"
#include "files/token_checks.h"
#include "files/value_parse.h"
#include "tests/unit/text_fixture.h"

namespace {

using namespace snp::files;

bool is_c_space(char c) { return c && std::strchr(" \t\n\v\f\r", c); }

// strtod reads nothing from the token.
bool strtod_reads_nothing(const std::string& t) {
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return end == t.c_str();
}

// strtol reads the whole token, up to trailing white space, as 0 or 1.
bool strtol_reads_a_bit(const std::string& t) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    if (end == t.c_str() || errno != 0) return false;
    while (is_c_space(*end)) ++end;
    return *end == '\0' && (v == 0 || v == 1);
}

const char* kTokens[] = {
    "0",    "1",     "2",    "-1",    "+1",   "-0",   "+0",   "00",   "01",   "0001", "10",
    "1.7",  "0.9",   "1.0",  "1e0",   "NA",   "na",   "NaN",  "nan",  "-nan", "inf",  "-Inf",
    "infinity", "in", "n",   "N/A",   ".",    ".5",   "-.5",  ".e1",  "+",    "-",    "e5",
    "0x1A", "0x",    "x1",   "1\r",   "0\r",  "\r1",  "\r",   "\v0",  "1\v",  "#",    "#1",
    "A",    "rs123", "0/1",  "1/1",   "./.",  "1abc", "\xEF\xBB\xBF" "1", "--1", "+-0", "1 ",
};

TEST(TokenNotes, ChecksAgreeWithTheCLibrary) {
    std::setlocale(LC_NUMERIC, "C");
    for (const char* token : kTokens) {
        const std::string t(token);
        const char* b = t.data();
        EXPECT_EQ(number_in_front(b, b + t.size()), !strtod_reads_nothing(t)) << "'" << t << "'";
        EXPECT_EQ(is_bit_token(b, b + t.size()), strtol_reads_a_bit(t)) << "'" << t << "'";
    }
    // Random short tokens over the characters that matter.
    std::mt19937 rng(18);
    const char alphabet[] = "01289+-.eExXnNaAiIfF\r\v#/";
    for (int trial = 0; trial < 200000; ++trial) {
        std::string t;
        const size_t n = 1 + rng() % 6;
        for (size_t k = 0; k < n; ++k) t += alphabet[rng() % (sizeof alphabet - 1)];
        const char* b = t.data();
        ASSERT_EQ(number_in_front(b, b + t.size()), !strtod_reads_nothing(t)) << "'" << t << "'";
        ASSERT_EQ(is_bit_token(b, b + t.size()), strtol_reads_a_bit(t)) << "'" << t << "'";
    }
}

// A random line of tokens from the table above, and the same tokens apart.
struct random_line {
    std::string text;
    std::vector<std::string> tokens;
};

random_line make_line(std::mt19937& rng) {
    random_line l;
    const size_t n = rng() % 3 == 0 ? 60 + rng() % 200 : rng() % 12;
    if (rng() % 4 == 0) l.text += std::string(1 + rng() % 70, ' ');
    for (size_t k = 0; k < n; ++k) {
        std::string t = rng() % 3 ? std::string(1, "0123"[rng() % 4])
                                  : kTokens[rng() % (sizeof kTokens / sizeof *kTokens)];
        if (t.find(' ') != std::string::npos) t = "1";
        l.tokens.push_back(t);
        l.text += t;
        l.text += std::string(rng() % 8 == 0 ? 1 + rng() % 70 : 1, rng() % 2 ? ' ' : '\t');
    }
    if (rng() % 2 && !l.text.empty()) l.text.pop_back();
    return l;
}

// The block forms note what a plain walk over the tokens notes.
TEST(TokenNotes, BlockFormsNoteWhatThePlainWalkNotes) {
    std::mt19937 rng(19);
    const value_mode mode = current_value_mode();
    for (int trial = 0; trial < 3000; ++trial) {
        const random_line l = make_line(rng);
        std::vector<char> exact(l.text.begin(), l.text.end());
        const char* begin = exact.data();
        const char* end = begin + exact.size();
        const int64_t n = static_cast<int64_t>(l.tokens.size());

        token_misses want_numbers, want_bits;
        for (int64_t k = 0; k < n; ++k) {
            if (strtod_reads_nothing(l.tokens[static_cast<size_t>(k)])) want_numbers.note(k);
            if (!strtol_reads_a_bit(l.tokens[static_cast<size_t>(k)])) want_bits.note(k);
        }
        std::vector<double> values(static_cast<size_t>(n) + 1);
        token_misses numbers;
        const char* p = begin;
        ASSERT_TRUE(read_values(mode, p, end, n, values.data(), 1, &numbers)) << l.text;
        EXPECT_EQ(numbers.count, want_numbers.count) << l.text;
        EXPECT_EQ(numbers.first, want_numbers.first) << l.text;

        std::vector<uint8_t> packed(static_cast<size_t>(n / 8 + 1)), plain(packed.size());
        token_misses bits, plain_bits;
        ASSERT_TRUE(pack_values(begin, end, n, packed.data(), 1, reads_as_one, &bits)) << l.text;
        ASSERT_TRUE(pack_values_plain(begin, end, n, plain.data(), 1, reads_as_one, &plain_bits));
        EXPECT_EQ(packed, plain);
        EXPECT_EQ(bits.count, want_bits.count) << l.text;
        EXPECT_EQ(bits.first, want_bits.first) << l.text;
        EXPECT_EQ(plain_bits.count, want_bits.count) << l.text;
        EXPECT_EQ(plain_bits.first, want_bits.first) << l.text;
    }
}

// Whole files: the values read are the written ones (a token with no
// number in front is 0), and the notes count the values read and place
// the first by line and value number.
TEST(TokenNotes, WholeFilesSayHowManyAndWhere) {
    text_fixture::TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        std::vector<double> rows, cols;
        std::vector<double> values;  // column-major
        int64_t count, line, column;
    } cases[] = {
        {"missing calls", "0 1 NA\n2 NA 0\n", {1, 2}, {1, 2, 3}, {0, 2, 1, 0, 0, 0}, 2, 1, 3},
        {"a header without #", "SNP1 SNP2\n1 2\n", {1, 2}, {1, 2}, {0, 1, 0, 2}, 2, 1, 1},
        {"only the values read count", "1 x 3\n4 5 y\n", {1, 2}, {1, 3}, {1, 4, 3, 0}, 1, 2, 3},
        {"lines never read", "1 2\n3 4\nNA NA\n", {1, 2}, {1, 2}, {1, 3, 2, 4}, 0, 0, 0},
        {"numbers of every form", "nan -inf 0x10 .5 1e3 -0\r\n", {1}, {1, 2, 3, 4, 5, 6},
         {NAN, -INFINITY, 16, 0.5, 1000, -0.0}, 0, 0, 0},
        {"a repeated row is read once", "a b\n1 2\n", {1, 1}, {1, 2}, {0, 0, 0, 0}, 2, 1, 1},
        {"a byte-order mark is not data", "\xEF\xBB\xBF" "7 8\n9 NA\n", {1, 2}, {1, 2},
         {7, 9, 8, 0}, 1, 2, 2},
        {"a mark only at the start", "1 2\n\xEF\xBB\xBF" "3 4\n", {2}, {1, 2}, {0, 4}, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("numbers.txt", c.text);
        const int32_t nR = static_cast<int32_t>(c.rows.size()), nC = static_cast<int32_t>(c.cols.size());
        std::vector<double> out(c.values.size(), -7);
        const token_notes n = slice_text_file(path.c_str(), c.rows.data(), nR, c.cols.data(), nC, out.data());
        for (size_t k = 0; k < out.size(); ++k) {
            if (std::isnan(c.values[k])) {
                EXPECT_TRUE(std::isnan(out[k])) << k;
            } else {
                EXPECT_EQ(out[k], c.values[k]) << k;
                EXPECT_EQ(std::signbit(out[k]), std::signbit(c.values[k])) << k;
            }
        }
        EXPECT_EQ(n.count, c.count);
        EXPECT_EQ(n.line, c.line);
        EXPECT_EQ(n.column, c.column);
    }
}

TEST(TokenNotes, BitTablesSayHowManyAndWhere) {
    text_fixture::TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint8_t> bytes;  // column-major, R x B
        int32_t rows, cols;
        int64_t count, line, column;
    } cases[] = {
        {"0/1 only, with the carriage returns of CRLF", "1 0 1\r\n0 1 1\r\n", {5, 6}, 2, 3, 0, 0, 0},
        {"genotypes 0/1/2", "# g\n0 1 2\n2 2 1\n", {2, 4}, 2, 3, 3, 2, 3},
        {"a value that sets its bit is still noted", "1.7 0\n", {1}, 1, 2, 1, 1, 1},
        {"integer forms of 0 and 1", "+1 -0 01 00\n", {5}, 1, 4, 0, 0, 0},
        {"comments count as lines", "#a\n#b\n1 0\n0 NA\n", {1, 0}, 2, 2, 1, 4, 2},
        {"a byte-order mark is not data", "\xEF\xBB\xBF" "1 0\n", {1}, 1, 2, 0, 0, 0},
        {"a byte-order mark before a comment", "\xEF\xBB\xBF# c\n1 1\n", {3}, 1, 2, 0, 0, 0},
        {"long values", std::string(70, ' ') + "1 " + std::string(200, '0') + " " + std::string(200, '0') + "2\n",
         {1}, 1, 3, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("bits.txt", c.text);
        bit_table_file t(path.c_str());
        ASSERT_EQ(t.size().rows, c.rows);
        ASSERT_EQ(t.size().cols, c.cols);
        std::vector<uint8_t> bytes(static_cast<size_t>(c.rows) * static_cast<size_t>(t.byte_cols()));
        t.pack(bytes.data());
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(t.not_bits().count, c.count);
        EXPECT_EQ(t.not_bits().line, c.line);
        EXPECT_EQ(t.not_bits().column, c.column);
        // The size alone, in one pass, by the same rules.
        const table_size s = text_file_size(path.c_str());
        EXPECT_EQ(s.rows, c.rows);
        EXPECT_EQ(s.cols, c.cols);
    }
}

TEST(TokenNotes, WarningTexts) {
    token_notes one;
    one.note(4, 7);
    EXPECT_EQ(not_number_warning(one), "1 value is not a number and was read as 0 (line 4, column 7)");
    token_notes many;
    many.note(2, 3, 228);
    many.note(9, 9);
    EXPECT_EQ(not_number_warning(many),
              "229 values are not numbers and were read as 0 (the first at line 2, column 3)");
    EXPECT_EQ(not_bit_warning(many),
              "229 values are not 0 or 1 (the first at line 2, column 3); each sets its bit only "
              "if it reads as the integer 1");
}

}  // namespace
