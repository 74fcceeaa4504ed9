// text_slice through the stand-in host: worked slices, the value rules, index
// forms, the refusals in their order with nothing left behind, and a
// printf -> text_slice round trip on random data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/module_entries.h"
#include "tests/unit/refusal_check.h"
#include "tests/unit/text_fixture.h"

namespace {

using namespace stand_in;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Outcome slice(const std::string& path, const mxArray* rows, const mxArray* cols) {
    Array name = text(path);
    return call(mex_text_slice, 1, {name.get(), rows, cols});
}

Outcome slice(const std::string& path, const std::vector<double>& rows,
              const std::vector<double>& cols) {
    return slice(path, row(rows).get(), row(cols).get());
}

const std::string kSixLines = "11 12 13 14\n21 22 23 24\n31 32 33 34\n41 42 43 44\n51 52 53 54\n61 62 63 64\n";

TEST(TextSlice, WorkedSlices) {
    text_fixture::TempDir dir;
    std::string six = dir.write("six.txt", kSixLines);
    // Rows 2 and 5, columns 1 and 3: a 2 x 2 result, column-major.
    Outcome o = slice(six, {2, 5}, {1, 3});
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{2, 2}));
    EXPECT_EQ(doubles(o[0]), (std::vector<double>{21, 51, 23, 53}));
    EXPECT_TRUE(o.clean());

    // Row, column and matrix forms of the same lists; 2.9 means 2.
    Outcome as_column = slice(six, column({2.9, 5}).get(), column({1, 3.5}).get());
    EXPECT_EQ(doubles(as_column[0]), (std::vector<double>{21, 51, 23, 53}));
    Outcome as_matrix = slice(six, real(2, 2, {1, 3, 4, 6}).get(), real(1, 1, {4}).get());
    EXPECT_EQ(dims(as_matrix[0]), (std::vector<mwSize>{4, 1}));
    EXPECT_EQ(doubles(as_matrix[0]), (std::vector<double>{14, 34, 44, 64}));

    // Repeated indices are served: each one takes its line or value again.
    Outcome repeated = slice(six, {2, 2, 3}, {4, 1, 1});
    EXPECT_TRUE(repeated.failed);  // 4 then 1: not increasing
    Outcome served = slice(six, {2, 2, 3}, {1, 1, 4});
    ASSERT_FALSE(served.failed) << served.message;
    EXPECT_EQ(doubles(served[0]), (std::vector<double>{21, 21, 31, 21, 21, 31, 24, 24, 34}));
    EXPECT_TRUE(served.clean());

    // The number of outputs is not consulted.
    Array name = text(six);
    Outcome none = call(mex_text_slice, 0, {name.get(), row({1}).get(), row({1}).get()});
    EXPECT_EQ(doubles(none[0]), (std::vector<double>{11}));
}

TEST(TextSlice, EmptyListGivesEmptyMatrixWithoutOpening) {
    text_fixture::TempDir dir;
    std::string missing = dir.missing("none.txt");
    struct Case {
        Array rows, cols;
        std::vector<mwSize> want;
    };
    Case cases[] = {
        {real(0, 0), row({1, 2}), {0, 2}},
        {row({3, 1}), real(1, 0), {2, 0}},  // not even the order is tested
        {real(0, 3), real(0, 0), {0, 0}},
    };
    for (const Case& c : cases) {
        Outcome o = slice(missing, c.rows.get(), c.cols.get());
        ASSERT_FALSE(o.failed) << o.message;
        EXPECT_EQ(dims(o[0]), c.want);
        EXPECT_TRUE(o.clean());
    }
}

TEST(TextSlice, ValuesAsStrtodReadsThem) {
    text_fixture::TempDir dir;
    std::string f = dir.write("values.txt",
                              "1.5 -2 +3 abc\n"         // 1: a token with no number is 0
                              "0x10 inf -1e400 1e-400\n"  // 2
                              "# 7 8\n"                  // 3: not a comment here
                              "\n"                       // 4: empty
                              "5\t \t6 \t\n"              // 5: trailing blanks and tabs
                              "7 8\r\n"                  // 6: CRLF
                              "\r9 1,5 2.5e3x 010");       // 7: no newline at the end
    struct Case {
        double row;
        std::vector<double> cols;
        std::vector<double> want;
    } cases[] = {
        {1, {1, 2, 3, 4}, {1.5, -2, 3, 0}},
        {2, {1, 2, 3, 4}, {16, kInf, -kInf, 0}},
        {3, {1, 2, 3}, {0, 7, 8}},
        {5, {1, 2}, {5, 6}},
        {6, {1, 2}, {7, 8}},
        {7, {1, 2, 3, 4}, {9, 1, 2500, 10}},
    };
    for (const Case& c : cases) {
        Outcome o = slice(f, {c.row}, c.cols);
        ASSERT_FALSE(o.failed) << "row " << c.row << ": " << o.message;
        EXPECT_EQ(doubles(o[0]), c.want) << "row " << c.row;
    }
}

TEST(TextSlice, Refusals) {
    text_fixture::TempDir dir;
    std::string six = dir.write("six.txt", kSixLines);
    std::string trailing = dir.write("trailing.txt", "1 2 \t\n\n3 4\n");
    std::string folder = dir.folder("folder");
    std::string missing = dir.missing("missing.txt");
    const char* kOrder = "Index is not in increasing order\n";
    const char* kRow = "row index out of range\n";
    const char* kCol = "column index out of range\n";
    const char* kNotChar = "file name is not a character array\n";
    const char* kNotDouble = "Index is not a real double array\n";
    const char* kOpen = "cannot open file\n";
    Array one = row({1});
    std::vector<refusal_check::refusal_case> cases;
    auto add = [&](const char* what, std::vector<Array> in, const char* msg, const char* id) {
        cases.push_back({what, std::move(in), id, msg});
    };
    auto three = [](Array a, Array b, Array c) {
        return refusal_check::inputs(std::move(a), std::move(b), std::move(c));
    };
    // The refusal tables (tests/refusal_tables/text_slice.table) hold each
    // input count, every wrong class at each input, a file that cannot be
    // opened, and NaN, Inf, -Inf, 0.5, -1 and 2^31 as indices. What is left
    // here: the order of the checks, names and lists the tables cannot
    // write, indices against the file's lines, and values they do not name.
    add("name is a cell", three(cell(1, 1), real(0, 0), row({1})), kNotChar, "text_slice:fileNameNotChar");
    add("NUL in the name", three(text(six + std::string(1, '\0') + "x"), row({1}), row({1})),
        "file name contains a NUL character\n", "text_slice:fileNameNul");
    add("empty cell rows", three(text(missing), cell(0, 0), row({1})), kNotDouble,
        "text_slice:notRealDouble");
    add("rows decreasing", three(text(six), row({3, 1}), row({1})), kOrder, "text_slice:notIncreasing");
    add("cols decreasing", three(text(six), row({1}), row({2, 1})), kOrder, "text_slice:notIncreasing");
    add("2.9 then 2.1", three(text(six), row({2.9, 2.1}), row({1})), kOrder, "text_slice:notIncreasing");
    add("order before opening", three(text(missing), row({2, 1}), row({1})), kOrder,
        "text_slice:notIncreasing");
    add("folder", three(text(folder), row({1}), row({1})), kOpen, "text_slice:cannotOpen");
    add("row beyond the last line", three(text(six), row({2, 7}), row({1})), kRow,
        "text_slice:rowIndexOutOfRange");
    for (double bad : {0.0, 1e10, 4294967297.0}) {
        add("row never matched", three(text(six), row({bad}), row({1})), kRow,
            "text_slice:rowIndexOutOfRange");
        add("column never matched", three(text(six), row({1}), row({bad})), kCol,
            "text_slice:columnIndexOutOfRange");
    }
    add("NaN passes the order test", three(text(six), row({3, kNaN, 2}), row({1})), kRow,
        "text_slice:rowIndexOutOfRange");
    add("column beyond the line", three(text(six), row({1}), row({4, 5})), kCol,
        "text_slice:columnIndexOutOfRange");
    add("one beyond a line with trailing blanks", three(text(trailing), row({1}), row({3})), kCol,
        "text_slice:columnIndexOutOfRange");
    add("empty line selected", three(text(trailing), row({2}), row({1})), kCol,
        "text_slice:columnIndexOutOfRange");
    add("short row after good ones", three(text(trailing), row({1, 3}), row({2, 3})), kCol,
        "text_slice:columnIndexOutOfRange");

    refusal_check::expect_refusals(mex_text_slice, cases);
}

TEST(TextSlice, LongLinesAndWhatIsNeverRead) {
    text_fixture::TempDir dir;
    // Two short lines, then a line of more than 2^30 bytes (a hole in a
    // sparse file, read as NUL bytes).
    const long long kHuge = (1LL << 30) + 10;
    std::string f = dir.write_with_hole("hole.txt", "1 2\n3 4\n", kHuge);
    Outcome first = slice(f, {1, 2}, {2});
    ASSERT_FALSE(first.failed) << first.message;  // the long line is never reached
    EXPECT_EQ(doubles(first[0]), (std::vector<double>{2, 4}));
    Outcome past = slice(f, {3}, {1});
    EXPECT_EQ(past.message, "line too long\n");
    EXPECT_EQ(past.identifier, "text_slice:lineTooLong");
    EXPECT_TRUE(past.clean());

    // A 5000-value line (longer than any starting buffer) between others.
    std::string wide;
    for (int j = 1; j <= 5000; ++j) wide += std::to_string(j) + (j < 5000 ? " " : "\n");
    std::string w = dir.write("wide.txt", "0\n" + wide + "9 8\n");
    Outcome o = slice(w, {2, 3}, {2});
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_EQ(doubles(o[0]), (std::vector<double>{2, 8}));
    Outcome last = slice(w, {2}, {1, 4999, 5000});
    EXPECT_EQ(doubles(last[0]), (std::vector<double>{1, 4999, 5000}));
}

TEST(TextSlice, HostAllocationFailureLeavesNothing) {
    text_fixture::TempDir dir;
    std::string six = dir.write("six.txt", kSixLines);
    Array name = text(six), rows = row({1}), cols = row({1});
    for (long after : {0L, 1L}) {
        fail_host_allocation_after(after);
        Outcome o = call(mex_text_slice, 1, {name.get(), rows.get(), cols.get()});
        fail_host_allocation_after(-1);
        EXPECT_TRUE(o.failed);
        EXPECT_TRUE(o.clean());
    }
}

TEST(TextSlice, RoundTripOfPrintedValues) {
    // %.17g text reads back to the same doubles; random rows and columns.
    text_fixture::TempDir dir;
    std::mt19937_64 rng(3);
    for (int trial = 0; trial < 6; ++trial) {
        int rows = 1 + static_cast<int>(rng() % 60), cols = 1 + static_cast<int>(rng() % 400);
        std::vector<double> m(static_cast<size_t>(rows) * cols);
        std::string bytes;
        char buf[64];
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                uint64_t b = rng();
                double v;
                std::memcpy(&v, &b, sizeof v);
                if (std::isnan(v)) v = 0.25;  // NaN prints without its payload
                if (trial % 2) v = std::ldexp(static_cast<double>(rng() % 2000001) - 1e6, -7);
                m[static_cast<size_t>(i) + static_cast<size_t>(rows) * j] = v;
                std::snprintf(buf, sizeof buf, trial % 3 == 0 ? "\t%.17g" : " %.17g", v);
                bytes += buf;
            }
            bytes += "\n";
        }
        std::string f = dir.write("round.txt", bytes);
        std::vector<double> ri, ci;
        for (int i = 1; i <= rows; ++i)
            if (rng() % 3) ri.push_back(i);
        for (int j = 1; j <= cols; ++j)
            if (rng() % 2) ci.push_back(j);
        if (ri.empty()) ri.push_back(rows);
        if (ci.empty()) ci.push_back(cols);
        Outcome o = slice(f, ri, ci);
        ASSERT_FALSE(o.failed) << o.message;
        std::vector<double> got = doubles(o[0]);
        for (size_t k = 0; k < ri.size(); ++k)
            for (size_t c = 0; c < ci.size(); ++c) {
                double want = m[static_cast<size_t>(ri[k] - 1) + static_cast<size_t>(rows) * (ci[c] - 1)];
                ASSERT_EQ(got[k + ri.size() * c], want) << "trial " << trial;
            }
    }
}

TEST(TextSlice, RoundTripThroughTextDump) {
    // text_dump -> text_slice: with %.17g the same doubles come back; with
    // %.6g the doubles strtod gives for the printed text.
    text_fixture::TempDir dir;
    std::mt19937_64 rng(41);
    const int rows = 37, cols = 53;
    std::vector<double> m(rows * cols);
    for (double& v : m) v = std::ldexp(static_cast<double>(rng() % 2000001) - 1e6, static_cast<int>(rng() % 80) - 40);
    m[5] = 0.0;
    m[6] = -0.0;
    Array x = real(rows, cols, m);
    std::vector<double> all_rows, all_cols;
    for (int i = 1; i <= rows; ++i) all_rows.push_back(i);
    for (int j = 1; j <= cols; ++j) all_cols.push_back(j);
    for (const char* format : {" %.17g", "\t%.6g"}) {
        std::string f = dir.write("dumped.txt", "");
        Array name = text(f), fmt = text(format);
        Outcome dumped = call(mex_text_dump, 0, {x.get(), name.get(), fmt.get()});
        ASSERT_FALSE(dumped.failed) << dumped.message;
        Outcome o = slice(f, all_rows, all_cols);
        ASSERT_FALSE(o.failed) << o.message;
        std::vector<double> got = doubles(o[0]);
        for (size_t t = 0; t < m.size(); ++t) {
            char buf[64];
            std::snprintf(buf, sizeof buf, format + 1, m[t]);
            double want = std::strtod(buf, nullptr);
            ASSERT_EQ(std::memcmp(&got[t], &want, sizeof want), 0) << format << " " << buf;
        }
    }
}


// Random files against a plain reading written here: lines split at '\n'
// (the last may have none), each cut at its first NUL, split at blanks and
// tabs, each token converted by strtod. Numbers in the printed forms and odd
// tokens, runs of separators across 64-byte blocks, CR line ends, empty
// lines; index lists with runs, gaps and repeats, some beyond a line or
// the file. Values must match to the bit, and errors come at the same row.
TEST(TextSlice, RandomFilesAgainstPlainReading) {
    text_fixture::TempDir dir;
    std::mt19937_64 rng(2718);
    const char* odd[] = {"abc", "1\r", "\r2", "inf", "-nan", "0x1p3", ".", "-", "1e", "1e+5x",
                         "#", "+.5", "00012", "-0", "1,5", "12345678901234567890123"};
    const char* formats[] = {"%.17g", "%.6g", "%d", "%.3f", "%g"};
    auto token = [&]() -> std::string {
        char buf[64];
        if (rng() % 8 == 0) return odd[rng() % (sizeof odd / sizeof *odd)];
        const char* f = formats[rng() % (sizeof formats / sizeof *formats)];
        double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 70);
        if (rng() % 2) v = -v;
        if (f[1] == 'd')
            std::snprintf(buf, sizeof buf, f, static_cast<int>(rng() % 2001) - 1000);
        else
            std::snprintf(buf, sizeof buf, f, v);
        return buf;
    };
    auto separators = [&]() {
        size_t n = rng() % 5 == 0 ? 1 + rng() % 70 : 1;
        std::string s;
        for (size_t k = 0; k < n; ++k) s += rng() % 4 ? ' ' : '\t';
        return s;
    };
    // Non-decreasing indices within 1 .. upto, with runs, gaps and repeats;
    // now and then one beyond.
    auto indices = [&](size_t upto) {
        std::vector<double> v;
        size_t n = 1 + rng() % 12;
        double at = 1 + static_cast<double>(rng() % 3);
        for (size_t k = 0; k < n && at <= static_cast<double>(upto); ++k) {
            v.push_back(at);
            int step = static_cast<int>(rng() % 6);
            at += step == 0 ? 0 : step < 4 ? 1 : 1 + static_cast<double>(rng() % (upto / 4 + 1));
        }
        if (v.empty() || rng() % 8 == 0) v.push_back(static_cast<double>(upto + 1 + rng() % 3));
        return v;
    };
    for (int trial = 0; trial < 200; ++trial) {
        size_t lines = rng() % 12;
        std::string content;
        for (size_t i = 0; i < lines; ++i) {
            std::string line;
            if (rng() % 10 == 0) {
                line = rng() % 2 ? "" : " \t ";
            } else {
                if (rng() % 4 == 0) line += separators();
                size_t values = rng() % 4 == 0 ? 100 + rng() % 300 : 1 + rng() % 12;
                for (size_t k = 0; k < values; ++k) line += (k ? separators() : "") + token();
                if (rng() % 4 == 0) line += separators();
                if (rng() % 12 == 0) line.insert(rng() % (line.size() + 1), 1, '\0');
            }
            content += line;
            if (i + 1 < lines || rng() % 3) content += rng() % 6 == 0 ? "\r\n" : "\n";
        }
        std::string f = dir.write("random.txt", content);

        // The plain reading. A NUL byte in a line that is read refuses the
        // file.
        std::vector<std::vector<std::string>> table;
        std::vector<bool> nul_at;
        for (size_t at = 0; at < content.size();) {
            size_t nl = content.find('\n', at);
            size_t stop = nl == std::string::npos ? content.size() : nl;
            std::string text = content.substr(at, stop - at);
            nul_at.push_back(text.find('\0') != std::string::npos);
            text = text.substr(0, text.find('\0'));
            std::vector<std::string> tokens;
            size_t q = 0;
            while (q < text.size()) {
                while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
                size_t b = q;
                while (q < text.size() && text[q] != ' ' && text[q] != '\t') ++q;
                if (q > b) tokens.push_back(text.substr(b, q - b));
            }
            table.push_back(tokens);
            at = stop + 1;
        }
        std::vector<double> rows = indices(table.size());
        size_t narrowest = SIZE_MAX;
        for (double r : rows)
            if (r <= static_cast<double>(table.size()))
                narrowest = std::min(narrowest, table[static_cast<size_t>(r) - 1].size());
        std::vector<double> cols = indices(narrowest == SIZE_MAX ? 3 : narrowest);
        const size_t nR = rows.size(), nC = cols.size();
        std::string want_error;
        std::vector<double> want(nR * nC);
        size_t read_upto = 0;  // lines read so far
        auto nul_up_to = [&](size_t line) {
            for (; read_upto < line; ++read_upto)
                if (nul_at[read_upto]) return true;
            return false;
        };
        const std::string nul_error = "line contains a NUL byte: not a text matrix file\n";
        for (size_t k = 0; k < nR && want_error.empty(); ++k) {
            size_t r = static_cast<size_t>(rows[k]);
            if (r > table.size()) {
                want_error = nul_up_to(table.size()) ? nul_error : "row index out of range\n";
                break;
            }
            if (nul_up_to(r)) {
                want_error = nul_error;
                break;
            }
            for (size_t m = 0; m < nC; ++m) {
                size_t c = static_cast<size_t>(cols[m]);
                if (c > table[r - 1].size()) {
                    want_error = "column index out of range\n";
                    break;
                }
                want[k + nR * m] = std::strtod(table[r - 1][c - 1].c_str(), nullptr);
            }
        }
        Outcome o = slice(f, rows, cols);
        EXPECT_TRUE(o.clean()) << "trial " << trial;
        if (!want_error.empty()) {
            EXPECT_TRUE(o.failed) << "trial " << trial;
            EXPECT_EQ(o.message, want_error) << "trial " << trial;
            continue;
        }
        ASSERT_FALSE(o.failed) << "trial " << trial << ": " << o.message;
        std::vector<double> got = doubles(o[0]);
        ASSERT_EQ(got.size(), want.size());
        for (size_t t = 0; t < want.size(); ++t)
            ASSERT_EQ(std::memcmp(&got[t], &want[t], sizeof want[t]), 0)
                << "trial " << trial << " element " << t << ": " << got[t] << " want " << want[t];
    }
}

}  // namespace
