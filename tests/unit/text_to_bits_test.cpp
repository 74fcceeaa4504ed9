// text_to_bits through the stand-in host: the packed layout on worked rows,
// comments, line ends and value rules, refusals in their order with nothing
// left behind, a file that changes between the two passes, and packing
// checked against a plain loop on random tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "files/bit_table.h"
#include "calls/text_to_bits.h"
#include "tests/unit/module_entries.h"
#include "tests/unit/refusal_check.h"
#include "tests/unit/text_fixture.h"

namespace {

using namespace stand_in;

Outcome to_bits(const std::string& path, int nlhs = 3) {
    Array name = text(path);
    return call(mex_text_to_bits, nlhs, {name.get()});
}

struct packed {
    std::vector<mwSize> dims;
    std::vector<uint8_t> bytes;
    double rows, cols;
};

packed result(const Outcome& o) {
    return {dims(o[0]), stand_in::bytes(o[0]), doubles(o[1])[0], doubles(o[2])[0]};
}

// Packing as a user would write it, from the 0/1 table (row-major here).
std::vector<uint8_t> pack_by_hand(const std::vector<std::vector<int>>& t, size_t cols) {
    size_t r = t.size(), b = cols == 0 ? 1 : (cols + 7) / 8;
    std::vector<uint8_t> out(r * b, 0);
    for (size_t i = 0; i < r; ++i)
        for (size_t c = 0; c < cols; ++c)
            if (t[i][c]) out[i + r * (c / 8)] |= static_cast<uint8_t>(1u << (c % 8));
    return out;
}

TEST(TextToBits, WorkedTables) {
    text_fixture::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<mwSize> dims;
        std::vector<uint8_t> packed;
        double rows, cols;
    } cases[] = {
        {"nine values: 13 and 1", "1 0 1 1 0 0 0 0 1\n", {1, 2}, {13, 1}, 1, 9},
        {"C = 8: one full byte", "1 1 1 1 1 1 1 1\n0 0 0 0 0 0 0 1\n", {2, 1}, {255, 128}, 2, 8},
        {"C = 16: two bytes, no partial store", "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1\n", {1, 2}, {1, 128}, 1, 16},
        {"empty file", "", {0, 1}, {}, 0, 0},
        {"comments only", "# a\n#\n#1 0 1\n", {0, 1}, {}, 0, 0},
        {"comments before, between, after", "# h\n1 0\n# m\n0 1\n#\n", {2, 1}, {1, 2}, 2, 2},
        {"blank then # is a row", "1 0\n #1 1\n", {2, 1}, {1, 2}, 2, 2},
        {"trailing blanks and tabs", "1 0 1 \t \n1\t1\t0\t\n", {2, 1}, {5, 3}, 2, 3},
        {"leading separators", "  \t1 1\n0 1\n", {2, 1}, {3, 2}, 2, 2},
        {"last line without newline", "1 0\n0 1", {2, 1}, {1, 2}, 2, 2},
        {"CRLF: the last value keeps its CR and is still 1", "0 1 1\r\n1 0 1\r\n", {2, 1}, {6, 5}, 2, 3},
        {"CR after blanks is one more value", "0 1 \r\n1 0 1\n", {2, 1}, {2, 5}, 2, 3},
        {"values that set the bit: 1 01 +1 1.7", "1 01 +1 1.7\n", {1, 1}, {15}, 1, 4},
        {"values that do not: 0 2 -1 0.9 abc 4294967297", "0 2 -1 0.9 abc 4294967297\n", {1, 1}, {0}, 1, 6},
    };
    for (const Case& c : cases) {
        std::string f = dir.write("t.txt", c.bytes);
        Outcome o = to_bits(f);
        ASSERT_FALSE(o.failed) << c.what << ": " << o.message;
        packed p = result(o);
        EXPECT_EQ(p.dims, c.dims) << c.what;
        EXPECT_EQ(p.bytes, c.packed) << c.what;
        EXPECT_EQ(p.rows, c.rows) << c.what;
        EXPECT_EQ(p.cols, c.cols) << c.what;
        EXPECT_TRUE(mxIsUint8(o[0])) << c.what;
        EXPECT_TRUE(o.clean()) << c.what;
    }
}

TEST(TextToBits, Refusals) {
    text_fixture::TempDir dir;
    std::string good = dir.write("good.txt", "1 0\n0 1\n");
    std::string missing = dir.missing("missing.txt");
    std::string folder = dir.folder("folder");
    std::vector<refusal_check::refusal_case> cases;
    auto add = [&](const char* what, std::vector<Array> in, int nlhs, const char* msg, const char* id) {
        cases.push_back({what, std::move(in), id, msg, nlhs});
    };
    auto one = [](Array a) { return refusal_check::inputs(std::move(a)); };
    auto file = [&](const char* name, const std::string& bytes) {
        return one(text(dir.write(name, bytes)));
    };
    const char* kEmpty = "empty row\n";
    const char* kColumns = "different number of columns\n";
    // The refusal tables (tests/refusal_tables/text_to_bits.table) hold each
    // input and output count, every wrong class of the name, and a file
    // that cannot be opened. What is left here: the order of the checks,
    // names the tables cannot write, and the files' contents.
    for (int n : {0, 1, 2, 4})
        add("outputs not 3, before the file is touched", one(text(missing)), n,
            "must be three output variables\n", "text_to_bits:wrongOutputCount");
    add("NUL in the name", one(text(good + std::string(1, '\0'))), 3,
        "file name contains a NUL character\n", "text_to_bits:fileNameNul");
    add("folder", one(text(folder)), 3, "cannot open file\n", "text_to_bits:cannotOpen");
    add("empty line among rows", file("e1.txt", "1 0\n\n0 1\n"), 3, kEmpty, "text_to_bits:emptyRow");
    add("line of blanks", file("e2.txt", "1 0\n \t \n"), 3, kEmpty, "text_to_bits:emptyRow");
    add("trailing empty line", file("e3.txt", "1 0\n0 1\n\n"), 3, kEmpty, "text_to_bits:emptyRow");
    add("line of only CRLF", file("e4.txt", "1 0\r\n\r\n"), 3, kColumns,
        "text_to_bits:differentColumns");
    add("ragged", file("r1.txt", "1 0 1\n1 0\n"), 3, kColumns, "text_to_bits:differentColumns");
    add("ragged after a comment", file("r2.txt", "# x\n1\n# y\n1 1\n"), 3, kColumns,
        "text_to_bits:differentColumns");
    add("empty row before the ragged one", file("r3.txt", "1 0\n\n1\n"), 3, kEmpty,
        "text_to_bits:emptyRow");
    refusal_check::expect_refusals(mex_text_to_bits, cases);
}

TEST(TextToBits, LineTooLong) {
    text_fixture::TempDir dir;
    std::string f = dir.write_with_hole("hole.txt", "1 0\n", (1LL << 30) + 1);
    Outcome o = to_bits(f);
    EXPECT_EQ(o.message, "line too long\n");
    EXPECT_EQ(o.identifier, "text_to_bits:lineTooLong");
    EXPECT_TRUE(o.no_outputs());
    EXPECT_TRUE(o.clean());
}

TEST(TextToBits, HostAllocationFailureLeavesNothing) {
    text_fixture::TempDir dir;
    std::string f = dir.write("t.txt", "1 0\n0 1\n");
    Array name = text(f);
    for (long after : {0L, 1L, 2L, 3L}) {
        fail_host_allocation_after(after);
        Outcome o = call(mex_text_to_bits, 3, {name.get()});
        fail_host_allocation_after(-1);
        EXPECT_TRUE(o.failed) << after;
        EXPECT_TRUE(o.clean()) << after << ": files " << o.files_leaked;
    }
}

// The second pass on another file than the first counted.
const char* second_pass_fault(text_fixture::TempDir& dir, const std::string& first,
                              const std::string& second) {
    snp::files::file_handle a = snp::files::open_for_reading(dir.write("a.txt", first).c_str());
    snp::files::file_handle b = snp::files::open_for_reading(dir.write("b.txt", second).c_str());
    snp::files::line_reader r;
    snp::files::reader_start(r, a.get());
    snp::files::table_size t = snp::files::count_file(r);
    snp::files::reader_start(r, b.get());
    std::vector<uint8_t> bytes(static_cast<size_t>(t.rows) * snp::files::byte_columns(t.cols), 0);
    try {
        snp::files::readMatrix(r, t, bytes.data());
    } catch (const snp::failure_error& f) {
        return snp::find_failure(snp::calls::text_to_bits::failures, f.code)->reason;
    }
    return "";
}

TEST(TextToBits, FileChangedBetweenPasses) {
    text_fixture::TempDir dir;
    const std::string table = "# t\n1 0 1\n0 1 1\n# end\n";
    struct Case {
        const char* what;
        std::string second;
        const char* reason;
    } cases[] = {
        {"unchanged", table, ""},
        {"values changed in place", "# t\n0 0 1\n1 1 1\n# end\n", ""},
        {"a row fewer", "# t\n1 0 1\n", "fileChanged"},
        {"emptied", "", "fileChanged"},
        {"a value fewer", "# t\n1 0 1\n0 1\n# end\n", "fileChanged"},
        {"a value more", "# t\n1 0 1\n0 1 1 1\n# end\n", "fileChanged"},
        {"a data row appended", table + "1 1 1\n", "fileChanged"},
        {"a comment appended", table + "# more\n", "fileChanged"},
        {"an empty row in place of a comment", "# t\n1 0 1\n0 1 1\n\n", "fileChanged"},
    };
    for (const Case& c : cases) EXPECT_STREQ(second_pass_fault(dir, table, c.second), c.reason) << c.what;
}

TEST(TextToBits, RandomTablesAgainstPlainPacking) {
    text_fixture::TempDir dir;
    std::mt19937 rng(17);
    const size_t widths[] = {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 200, 1023, 5000, 70000};
    for (int trial = 0; trial < 24; ++trial) {
        size_t cols = widths[trial % (sizeof widths / sizeof *widths)];
        size_t rows = cols > 10000 ? 3 : 1 + rng() % 40;
        std::vector<std::vector<int>> t(rows, std::vector<int>(cols));
        std::string bytes = trial % 3 == 0 ? "# random table\n" : "";
        for (size_t i = 0; i < rows; ++i) {
            int style = static_cast<int>(rng() % 4);
            for (size_t c = 0; c < cols; ++c) {
                int v = static_cast<int>(rng() % 2);
                t[i][c] = v;
                if (c) bytes += style == 1 ? "\t" : style == 2 && rng() % 4 == 0 ? "   " : " ";
                bytes += style == 3 && rng() % 5 == 0 ? (v ? "+1" : "00") : (v ? "1" : "0");
            }
            if (style == 2) bytes += " \t";
            if (i + 1 < rows || trial % 2) {
                bytes += style == 1 ? "\r\n" : "\n";
                if (rng() % 6 == 0) bytes += "# between\n";
            }
        }
        std::string f = dir.write("random.txt", bytes);
        Outcome o = to_bits(f);
        ASSERT_FALSE(o.failed) << o.message;
        packed p = result(o);
        EXPECT_EQ(p.rows, rows);
        EXPECT_EQ(p.cols, cols);
        EXPECT_EQ(p.bytes, pack_by_hand(t, cols)) << "trial " << trial << " cols " << cols;
    }
}

TEST(TextToBits, RoundTripThroughTextDumpAndBitsSlice) {
    // text_dump -> text_to_bits -> bits_slice gives the 0/1 matrix back.
    text_fixture::TempDir dir;
    std::mt19937 rng(43);
    for (int cols : {1, 8, 9, 16, 100, 3001}) {
        const int rows = 1 + static_cast<int>(rng() % 30);
        std::vector<double> m(static_cast<size_t>(rows) * cols);
        std::vector<std::vector<int>> t(rows, std::vector<int>(cols));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                t[i][j] = static_cast<int>(rng() % 2);
                m[static_cast<size_t>(i) + static_cast<size_t>(rows) * j] = t[i][j];
            }
        std::string f = dir.write("bits.txt", "");
        Array x = real(rows, cols, m), name = text(f), fmt = text(" %d");
        Outcome dumped = call(mex_text_dump, 0, {x.get(), name.get(), fmt.get()});
        ASSERT_FALSE(dumped.failed) << dumped.message;
        Outcome o = to_bits(f);
        ASSERT_FALSE(o.failed) << o.message;
        packed p = result(o);
        EXPECT_EQ(p.bytes, pack_by_hand(t, cols));
        std::vector<double> ri, ci;
        for (int i = 1; i <= rows; ++i) ri.push_back(i);
        for (int j = 1; j <= cols; ++j) ci.push_back(j);
        Array r = row(ri), c = row(ci);
        Outcome back = call(mex_bits_slice, 1, {o[0], r.get(), c.get()});
        ASSERT_FALSE(back.failed) << back.message;
        std::vector<uint8_t> want(m.begin(), m.end());
        EXPECT_EQ(stand_in::bytes(back[0]), want) << cols;
    }
}

}  // namespace

