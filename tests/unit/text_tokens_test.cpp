// The block (64 bytes at a time) tokenising forms against the plain
// one-token-at-a-time forms, on worked lines and many random ones; every
// line sits in a buffer of its exact size so that a read past it is an
// ASan error.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/text_tokens.h"
#include "files/value_parse.h"

namespace {

using namespace snp::files;

// An exact-size heap copy of a line's text.
struct exact {
    std::unique_ptr<char[]> bytes;
    size_t size;
    explicit exact(const std::string& s) : bytes(new char[s.size() ? s.size() : 1]), size(s.size()) {
        std::memcpy(bytes.get(), s.data(), s.size());
    }
    const char* begin() const { return bytes.get(); }
    const char* end() const { return bytes.get() + size; }
};

TEST(TextTokens, WorkedLines) {
    struct Case {
        std::string text;  // a line's text, newline removed
        int64_t values;
    } cases[] = {
        {"", 0},       {" \t ", 0},          {"1", 1},      {"1 0 1", 3},       {"  1\t\t0  ", 2},
        {"1 0 1\r", 3},  // the carriage return stays on the last value
        {"1 0 1 \r", 4},  // after a blank it is a value of its own
        {"#x y", 2},   {"abc\v", 1},
    };
    for (const Case& c : cases) {
        exact e(c.text);
        EXPECT_EQ(count_values(e.begin(), e.end()), c.values) << "'" << c.text << "'";
        EXPECT_EQ(count_values_plain(e.begin(), e.end()), c.values) << "'" << c.text << "'";
    }
}

// Random lines that stress the block forms: runs of separators of every
// length, one-character values, long values across block boundaries, the
// alternating "0 1 0 1" form, and bytes strtol skips or stops at.
std::string random_line(std::mt19937& rng) {
    static const char* pieces[] = {"0", "1", "01", "+1", "1.7", "10", "-1", "\r1", "1\r", "2",
                                   "x", "00000001", "1e5", "\v", "+", "11"};
    std::string s;
    int style = static_cast<int>(rng() % 4);
    size_t n = rng() % 4 == 0 ? 100 + rng() % 400 : rng() % 90;
    if (style == 0) {
        for (size_t i = 0; i < n; ++i) s += std::string(i ? " " : "") + (rng() % 2 ? "1" : "0");
    } else {
        if (rng() % 3 == 0) s += std::string(rng() % 70, rng() % 2 ? ' ' : '\t');
        for (size_t i = 0; i < n; ++i) {
            if (style == 1) s += pieces[rng() % 2];
            else if (style == 2) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
            else s += std::string(1 + rng() % 130, static_cast<char>('0' + rng() % 2));
            size_t gap = rng() % 5 == 0 ? rng() % 70 : 1;
            for (size_t g = 0; g < gap; ++g) s += rng() % 3 ? ' ' : '\t';
        }
        if (rng() % 2 && !s.empty()) s.pop_back();
    }
    return s;
}

TEST(TextTokens, CountAndSkipAgreeWithPlainForm) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string line = random_line(rng);
        exact e(line);
        int64_t want = count_values_plain(e.begin(), e.end());
        ASSERT_EQ(count_values(e.begin(), e.end()), want) << "'" << line << "'";
        // Skip a random number of values, then the next token must be the
        // one the plain walk finds.
        int64_t n = static_cast<int64_t>(rng() % (want + 2));
        int64_t left = n;
        const char* p = skip_values(e.begin(), e.end(), left);
        const char* q = e.begin();
        token t{}, u{};
        int64_t plain_left = n;
        while (plain_left > 0 && next_token(q, e.end(), u)) --plain_left;
        ASSERT_EQ(left, plain_left) << "'" << line << "' skip " << n;
        bool more = next_token(p, e.end(), t);
        bool plain_more = next_token(q, e.end(), u);
        ASSERT_EQ(more, plain_more) << "'" << line << "' skip " << n;
        if (more) {
            ASSERT_EQ(t.begin, u.begin) << "'" << line << "' skip " << n;
            ASSERT_EQ(t.end, u.end) << "'" << line << "' skip " << n;
        }
    }
}

TEST(TextTokens, PackAgreesWithPlainForm) {
    std::mt19937 rng(12);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string line = random_line(rng);
        exact e(line);
        int64_t count = count_values_plain(e.begin(), e.end());
        // The right count, and one too few and one too many.
        for (int64_t values : {count, count - 1, count + 1}) {
            if (values < 0) continue;
            const size_t stride = 3;
            size_t bytes = static_cast<size_t>((values + 7) / 8 + 1) * stride;
            std::vector<uint8_t> fast(bytes, 0), plain(bytes, 0);
            bool ok = pack_values(e.begin(), e.end(), values, fast.data(), stride, reads_as_one);
            bool plain_ok =
                pack_values_plain(e.begin(), e.end(), values, plain.data(), stride, reads_as_one);
            ASSERT_EQ(ok, values == count) << "'" << line << "'";
            ASSERT_EQ(plain_ok, values == count) << "'" << line << "'";
            if (ok) {
                ASSERT_EQ(fast, plain) << "'" << line << "'";
            }
            // Nothing written beyond the row's bytes, whatever the outcome.
            size_t row_bytes = values == 0 ? 1 : static_cast<size_t>((values + 7) / 8);
            for (size_t b = 0; b < bytes; ++b) {
                if (b % stride != 0 || b / stride >= row_bytes) {
                    ASSERT_EQ(fast[b], 0) << line;
                }
            }
        }
    }
}

TEST(TextTokens, PackedLayout) {
    // The nine values 1 0 1 1 0 0 0 0 1: bytes 1 + 4 + 8 = 13 and 1.
    exact nine("1 0 1 1 0 0 0 0 1");
    uint8_t out[2] = {0, 0};
    ASSERT_TRUE(pack_values(nine.begin(), nine.end(), 9, out, 1, reads_as_one));
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(out[1], 1);
    // 64 single values in the alternating form of whole blocks, then an
    // exact multiple of eight: no partial byte.
    std::string s;
    std::vector<uint8_t> want(16, 0);
    for (int j = 0; j < 128; ++j) {
        bool one = (j * 7 + j / 3) % 3 == 0;
        s += std::string(j ? " " : "") + (one ? "1" : "0");
        if (one) want[j / 8] |= static_cast<uint8_t>(1u << (j % 8));
    }
    exact e(s);
    std::vector<uint8_t> got(16, 0);
    ASSERT_TRUE(pack_values(e.begin(), e.end(), 128, got.data(), 1, reads_as_one));
    EXPECT_EQ(got, want);
    // Starting at an odd offset in its block, the alternation is the other
    // parity.
    exact odd(" " + s);
    std::vector<uint8_t> got_odd(16, 0);
    ASSERT_TRUE(pack_values(odd.begin(), odd.end(), 128, got_odd.data(), 1, reads_as_one));
    EXPECT_EQ(got_odd, want);
}

}  // namespace
