// The block line reader against the fgets-based reader it stands for: the
// same lines and the same capacity after every line, the edge cases of the
// capacity rule, NUL bytes, the largest capacity and read errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "files/line_reader.h"
#include "calls/text_to_bits.h"
#include "tests/unit/text_fixture.h"

namespace {

using snp::files::line_reader;
using snp::files::line_view;

// The identifier reason a module gives the failure.
const char* reason_of(const snp::failure_error& e) {
    return snp::find_failure(snp::calls::text_to_bits::failures, e.code)->reason;
}

// The reader as first described: fgets into a buffer that starts at 1024
// bytes and doubles, newline found with strrchr, continuation at strlen.
struct fgets_reader {
    char* line;
    int32_t max_line_len = 1024;
    fgets_reader() : line(static_cast<char*>(std::malloc(1024))) {}
    ~fgets_reader() { std::free(line); }
    char* readline(std::FILE* f) {
        if (!std::fgets(line, max_line_len, f)) return nullptr;
        while (!std::strrchr(line, '\n')) {
            max_line_len *= 2;
            line = static_cast<char*>(std::realloc(line, static_cast<size_t>(max_line_len)));
            size_t len = std::strlen(line);
            if (!std::fgets(line + len, max_line_len - static_cast<int>(len), f)) return line;
        }
        return line;
    }
};

struct read_line {
    std::string text;  // without its newline
    int32_t capacity;
};

std::vector<read_line> with_block_reader(const std::string& path,
                                        int32_t largest = snp::files::kLargestCapacity) {
    snp::files::file_handle f = snp::files::open_for_reading(path.c_str());
    line_reader r(largest);
    snp::files::reader_start(r, f.get());
    std::vector<read_line> out;
    line_view v;
    while (snp::files::readline(r, v)) out.push_back({std::string(v.begin, v.end), r.max_line_len});
    out.push_back({"<end>", r.max_line_len});
    return out;
}

std::vector<read_line> with_fgets(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    fgets_reader r;
    std::vector<read_line> out;
    while (char* s = r.readline(f)) {
        std::string t(s);
        if (!t.empty() && t.back() == '\n') t.pop_back();
        out.push_back({t, r.max_line_len});
    }
    out.push_back({"<end>", r.max_line_len});
    std::fclose(f);
    return out;
}

void expect_same(const std::vector<read_line>& got, const std::vector<read_line>& want,
                 const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].text, want[i].text) << what << ", line " << i + 1;
        ASSERT_EQ(got[i].capacity, want[i].capacity) << what << ", line " << i + 1;
    }
}

std::string filler(size_t n, char c = 'x') { return std::string(n, c); }

const char* fault_reason(const std::string& path, int32_t largest, bool skip) {
    snp::files::file_handle f = snp::files::open_for_reading(path.c_str());
    line_reader r(largest);
    snp::files::reader_start(r, f.get());
    try {
        line_view v;
        while (skip ? snp::files::skipline(r) : snp::files::readline(r, v)) {
        }
    } catch (const snp::failure_error& e) {
        return reason_of(e);
    }
    return "";
}

TEST(LineReader, CapacityRuleAndEdgeCases) {
    text_fixture::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<read_line> want;
    } cases[] = {
        {"empty file", "", {{"<end>", 1024}}},
        {"empty line is a line", "\n", {{"", 1024}, {"<end>", 1024}}},
        {"1023 bytes with newline fit", filler(1022) + "\n", {{filler(1022), 1024}, {"<end>", 1024}}},
        {"1023 characters and newline grow once", filler(1023) + "\n",
         {{filler(1023), 2048}, {"<end>", 2048}}},
        {"5000 characters: 8192, kept for the call", filler(5000) + "\nab\n",
         {{filler(5000), 8192}, {"ab", 8192}, {"<end>", 8192}}},
        {"last line without newline costs one more doubling", "ab\ncd",
         {{"ab", 1024}, {"cd", 2048}, {"<end>", 2048}}},
        {"1500 characters, no newline", filler(1500), {{filler(1500), 4096}, {"<end>", 4096}}},
        {"CRLF kept", "1 0\r\n", {{"1 0\r", 1024}, {"<end>", 1024}}},
    };
    for (const Case& c : cases) {
        std::string path = dir.write("case.txt", c.bytes);
        expect_same(with_block_reader(path), c.want, c.what);
        expect_same(with_fgets(path), c.want, std::string("fgets: ") + c.what);
    }
    // The next call of a module starts again at 1024.
    std::string path = dir.write("short.txt", "a\n");
    EXPECT_EQ(with_block_reader(path).back().capacity, 1024);
}

TEST(LineReader, SameLinesAndCapacityAsFgets) {
    text_fixture::TempDir dir;
    std::mt19937 rng(20240521);
    // Around every capacity boundary, and lines that run over the 128 KiB
    // block and over several blocks.
    const size_t lengths[] = {0, 1, 2, 50, 1021, 1022, 1023, 1024, 1025, 2046, 2047, 2048,
                              4095, 4096, 5000, 8191, 70000, 131071, 131072, 131073, 300000};
    for (int file = 0; file < 40; ++file) {
        std::string bytes;
        int lines = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < lines; ++i) {
            size_t n = rng() % 3 == 0 ? lengths[rng() % (sizeof lengths / sizeof *lengths)] : rng() % 200;
            for (size_t k = 0; k < n; ++k) bytes.push_back(static_cast<char>(' ' + rng() % 95));
            bytes.push_back('\n');
        }
        if (rng() % 2) bytes.pop_back();  // no newline at the end
        std::string path = dir.write("random.txt", bytes);
        expect_same(with_block_reader(path), with_fgets(path), "file " + std::to_string(file));
    }
}

// A text matrix holds no NUL byte: wherever one sits, in a line read or
// skipped, in the first block, at either side of a 128 KiB block boundary,
// or in a line that runs over several blocks, the file is refused.
TEST(LineReader, NulInALineRefusesTheFile) {
    text_fixture::TempDir dir;
    const size_t kBlock = 128 * 1024;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"inside a short line", std::string("ab\0cd\nef\n", 9)},
        {"a line of NULs", std::string("1 2\n\0\0\0\n", 8)},
        {"last line without newline", std::string("1\n2\0", 4)},
        {"last byte of a block", filler(kBlock - 1) + std::string(1, '\0') + "\n"},
        {"first byte of the next block", filler(kBlock) + std::string(1, '\0') + "\n"},
        {"behind a newline at the block end", filler(kBlock - 1) + "\n" + std::string(1, '\0')},
        {"in the third block of a long line", filler(2 * kBlock + 17) + std::string(1, '\0') + "x\n"},
        {"after many short lines", [] {
             std::string b;
             for (int i = 0; i < 30000; ++i) b += "1 0 1\n";
             return b + std::string("1 \0 1\n", 6);
         }()},
    };
    for (const Case& c : cases) {
        std::string path = dir.write("nul.txt", c.bytes);
        EXPECT_STREQ(fault_reason(path, snp::files::kLargestCapacity, false), "nulInLine") << c.what;
        EXPECT_STREQ(fault_reason(path, snp::files::kLargestCapacity, true), "nulInLine")
            << "skipped: " << c.what;
        // The same bytes with the NUL made a blank read to the end.
        std::string clean = c.bytes;
        for (char& ch : clean)
            if (ch == '\0') ch = ' ';
        std::string p2 = dir.write("clean.txt", clean);
        EXPECT_STREQ(fault_reason(p2, snp::files::kLargestCapacity, false), "") << c.what;
    }

    // Random files with and without NUL bytes against getline's lines.
    std::mt19937 rng(7);
    for (int file = 0; file < 20; ++file) {
        const bool with_nul = file % 2 == 0;
        std::string b;
        for (int i = 0; i < 50; ++i) {
            size_t n = rng() % 4 == 0 ? 140000 : rng() % 40;
            for (size_t k = 0; k < n; ++k) b.push_back(static_cast<char>('a' + rng() % 3));
            b.push_back('\n');
        }
        if (with_nul) b[rng() % b.size()] = '\0';
        std::string p = dir.write("nuls.txt", b);
        if (with_nul) {
            EXPECT_STREQ(fault_reason(p, snp::files::kLargestCapacity, false), "nulInLine") << file;
            continue;
        }
        std::vector<std::string> want;
        std::FILE* f = std::fopen(p.c_str(), "rb");
        char* line = nullptr;
        size_t cap = 0;
        while (getline(&line, &cap, f) > 0) want.push_back(std::string(line));
        std::free(line);
        std::fclose(f);
        for (std::string& w : want)
            if (!w.empty() && w.back() == '\n') w.pop_back();
        want.push_back("<end>");
        std::vector<std::string> have;
        for (const read_line& l : with_block_reader(p)) have.push_back(l.text);
        EXPECT_EQ(have, want) << "file " << file;
    }
}

TEST(LineReader, LargestCapacity) {
    text_fixture::TempDir dir;
    // With the largest capacity lowered to 4096: 4095 bytes fit, 4096 not.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // "" = read to the end
    } cases[] = {
        {"4094 characters and newline", filler(4094) + "\n", ""},
        {"4095 characters and newline", filler(4095) + "\nab\n", "lineTooLong"},
        {"4095 characters, no newline, no further doubling", filler(4095), ""},
        {"4096 characters, no newline", filler(4096), "lineTooLong"},
        {"long after short lines", "a\nb\n" + filler(9000) + "\n", "lineTooLong"},
        {"NUL bytes count", std::string(5000, '\0') + "\n", "lineTooLong"},
    };
    for (const Case& c : cases) {
        std::string path = dir.write("long.txt", c.bytes);
        EXPECT_STREQ(fault_reason(path, 4096, false), c.reason) << c.what;
        EXPECT_STREQ(fault_reason(path, 4096, true), c.reason) << "skipped: " << c.what;
    }
    std::string fits = dir.write("fits.txt", filler(4095));
    EXPECT_EQ(with_block_reader(fits, 4096).back().capacity, 4096);
}

TEST(LineReader, OpenRewindAndReadErrors) {
    text_fixture::TempDir dir;
    auto open_reason = [](const std::string& p) -> std::string {
        try {
            snp::files::open_for_reading(p.c_str());
        } catch (const snp::failure_error& e) {
            return reason_of(e);
        }
        return "";
    };
    EXPECT_EQ(open_reason(dir.missing("none.txt")), "cannotOpen");
    EXPECT_EQ(open_reason(dir.folder("sub")), "cannotOpen");
    EXPECT_EQ(open_reason(dir.write("ok.txt", "1\n")), "");

    // A stream that fails to read (a directory, opened past the check).
    std::FILE* d = std::fopen(dir.folder("sub2").c_str(), "rb");
    ASSERT_NE(d, nullptr);
    line_reader r;
    snp::files::reader_start(r, d);
    line_view v;
    try {
        snp::files::readline(r, v);
        ADD_FAILURE() << "read error not reported";
    } catch (const snp::failure_error& e) {
        EXPECT_STREQ(reason_of(e), "readError");
    }
    std::fclose(d);

    // A second pass gives the same lines; the capacity stays.
    std::string bytes = "a b\n" + filler(3000) + "\n# c\nlast";
    std::string path = dir.write("two.txt", bytes);
    snp::files::file_handle f = snp::files::open_for_reading(path.c_str());
    line_reader two;
    snp::files::reader_start(two, f.get());
    std::vector<std::string> first, second;
    while (snp::files::readline(two, v)) first.emplace_back(v.begin, v.end);
    EXPECT_EQ(two.offset, static_cast<int64_t>(bytes.size()));
    snp::files::reader_rewind(two);
    EXPECT_EQ(two.max_line_len, 8192);  // 4096, doubled at the last line
    while (snp::files::readline(two, v)) second.emplace_back(v.begin, v.end);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 4u);
}

}  // namespace
