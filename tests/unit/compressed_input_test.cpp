// gzip input of the readers: a file compressed by Debian's gzip or bgzip
// (one member, or several concatenated) reads exactly as the plain file,
// results and failures alike, in each reader; a corrupt or cut stream is
// its own failure; the change check of text_to_bits holds for the
// compressed file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "files/bit_table.h"
#include "files/row_slice.h"
#include "files/text_size.h"
#include "calls/text_slice.h"
#include "calls/text_to_bits.h"
#include "tests/unit/text_fixture.h"

namespace {

using namespace snp::files;

std::string read_bytes(const std::string& path) {
    std::string s;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

bool have_tool(const char* name) {
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// A compressed copy made by the tool; the names are the test's own.
std::string compressed_by(const std::string& tool, const std::string& plain, const std::string& out) {
    const std::string command = tool + " -c '" + plain + "' > '" + out + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
    return out;
}

// A call's outcome as text: its result, or the reason of its failure.
std::string outcome(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const snp::failure_error& f) {
        const snp::failure_text* row = snp::find_failure(snp::calls::text_slice::failures, f.code);
        if (!row) row = snp::find_failure(snp::calls::text_to_bits::failures, f.code);
        return std::string("failed: ") + (row ? row->reason : "?");
    }
}

std::string bits_of(const std::string& path) {
    return outcome([&] {
        bit_table_file t(path.c_str());
        std::vector<uint8_t> bytes(static_cast<size_t>(t.size().rows) * static_cast<size_t>(t.byte_cols()));
        t.pack(bytes.data());
        return std::to_string(t.size().rows) + "x" + std::to_string(t.size().cols) + " " +
               std::string(bytes.begin(), bytes.end()) + " odd " + std::to_string(t.not_bits().count);
    });
}

std::string size_of(const std::string& path) {
    return outcome([&] {
        table_size s = text_file_size(path.c_str());
        return std::to_string(s.rows) + "x" + std::to_string(s.cols);
    });
}

// Lines 1..rows, values 1..cols, as text_slice reads them.
std::string slice_of(const std::string& path, int rows, int cols) {
    return outcome([&] {
        std::vector<double> r(static_cast<size_t>(rows)), c(static_cast<size_t>(cols));
        for (int i = 0; i < rows; ++i) r[static_cast<size_t>(i)] = i + 1;
        for (int j = 0; j < cols; ++j) c[static_cast<size_t>(j)] = j + 1;
        std::vector<double> out(r.size() * c.size());
        token_notes n = slice_text_file(path.c_str(), r.data(), rows, c.data(), cols, out.data());
        return std::string(reinterpret_cast<const char*>(out.data()), out.size() * sizeof(double)) +
               " notes " + std::to_string(n.count) + "@" + std::to_string(n.line) + "," +
               std::to_string(n.column);
    });
}

std::string random_bits_table(std::mt19937& rng, int rows, int cols) {
    std::string s;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) s += (rng() % 2 ? "1 " : "0 ");
        s += "\n";
    }
    return s;
}

TEST(CompressedInput, ReadsAsThePlainFile) {
    text_fixture::TempDir dir;
    std::mt19937 rng(4);
    struct Case {
        const char* what;
        std::string text;
        int rows, cols;  // what text_slice is asked for
    };
    std::vector<Case> cases = {
        {"small table", "1 0 1\n0 1 1\n", 2, 3},
        {"comments, a byte-order mark, no final newline", "\xEF\xBB\xBF# c\n1 0\n# d\n0 NA", 4, 1},
        {"many blocks", random_bits_table(rng, 3000, 200), 3000, 200},
        {"a line longer than a block", random_bits_table(rng, 3, 150000), 3, 150000},
        {"numbers", "1.5 -2 3e4\n4 5 6\n", 2, 3},
        {"empty row", "1 0\n\n0 1\n", 3, 2},
        {"ragged", "1 0\n0 1 1\n", 2, 3},
        {"NUL byte", std::string("1 0\n0 \0\n", 8), 2, 2},
        {"empty", "", 1, 1},
    };
    std::vector<std::string> tools = {"gzip -n"};
    if (have_tool("bgzip")) tools.push_back("bgzip");
    else ADD_FAILURE() << "bgzip (Debian tabix) is not installed";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plain = dir.write("plain.txt", c.text);
        const std::string want_slice = slice_of(plain, c.rows, c.cols);
        const std::string want_bits = bits_of(plain);
        const std::string want_size = size_of(plain);
        std::vector<std::string> copies;
        for (const std::string& tool : tools)
            copies.push_back(compressed_by(tool, plain, dir.write(tool.substr(0, 5) + ".gz", "")));
        // Two members, split inside a line.
        const size_t half = c.text.size() / 2;
        const std::string a = dir.write("a.txt", c.text.substr(0, half));
        const std::string b = dir.write("b.txt", c.text.substr(half));
        const std::string two = compressed_by("gzip -n", a, dir.write("a.gz", "")) ;
        const std::string second = compressed_by("gzip -n", b, dir.write("b.gz", ""));
        copies.push_back(dir.write("two.gz", read_bytes(two) + read_bytes(second)));
        for (const std::string& copy : copies) {
            SCOPED_TRACE(copy);
            EXPECT_EQ(slice_of(copy, c.rows, c.cols), want_slice);
            EXPECT_EQ(bits_of(copy), want_bits);
            EXPECT_EQ(size_of(copy), want_size);
        }
    }
}

TEST(CompressedInput, CorruptOrCutStreams) {
    text_fixture::TempDir dir;
    std::mt19937 rng(5);
    const std::string plain = dir.write("plain.txt", random_bits_table(rng, 400, 100));
    const std::string good = read_bytes(compressed_by("gzip -n", plain, dir.write("good.gz", "")));
    ASSERT_GT(good.size(), 200u);
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    std::string bad_check = good;
    bad_check[good.size() - 6] = static_cast<char>(bad_check[good.size() - 6] ^ 1);  // the CRC
    struct Case {
        const char* what;
        std::string bytes;
        bool slice_fails;  // text_slice stops after its last line, as on a plain file
    } cases[] = {
        {"a flipped byte", flipped, true},
        {"a wrong check value", bad_check, true},
        {"without its trailer", good.substr(0, good.size() - 8), false},
        {"cut in the middle", good.substr(0, good.size() / 2), true},
        {"the magic alone", "\x1f\x8b", true},
        {"a header alone", good.substr(0, 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("bad.gz", c.bytes);
        EXPECT_EQ(slice_of(path, 400, 100), c.slice_fails ? "failed: badGzip" : slice_of(plain, 400, 100));
        EXPECT_EQ(bits_of(path), "failed: badGzip");
        EXPECT_EQ(size_of(path), "failed: badGzip");
    }
    // A cut stream whose wanted lines all come before the cut: text_slice
    // stops reading there, as for a plain file.
    const std::string cut = dir.write("cut.gz", good.substr(0, good.size() - 8));
    EXPECT_EQ(slice_of(cut, 2, 3), slice_of(plain, 2, 3));
}

// The change check looks at the compressed file itself.
TEST(CompressedInput, ChangeBetweenThePassesIsSeen) {
    text_fixture::TempDir dir;
    const std::string plain = dir.write("plain.txt", "1 0 1\n0 1 1\n");
    const std::string path = compressed_by("gzip -n", plain, dir.write("t.gz", ""));
    const std::string bytes = read_bytes(path);
    {
        bit_table_file t(path.c_str());
        dir.write("t.gz", bytes + bytes);  // the same text twice, rewritten in place
        std::vector<uint8_t> out(2);
        try {
            t.pack(out.data());
            ADD_FAILURE() << "no failure";
        } catch (const snp::failure_error& f) {
            EXPECT_EQ(f.code, snp::failure::file_changed);
        }
    }
    {
        // Replaced by another file between the passes: the name no longer
        // holds the file counted (each pass opens it by name).
        dir.write("t.gz", bytes);
        bit_table_file t(path.c_str());
        ASSERT_EQ(t.size().rows, 2);
        const std::string other = dir.write("other.gz", bytes + bytes);
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
        std::vector<uint8_t> out(2);
        try {
            t.pack(out.data());
            ADD_FAILURE() << "no failure";
        } catch (const snp::failure_error& f) {
            EXPECT_EQ(f.code, snp::failure::file_changed);
        }
    }
}

}  // namespace
