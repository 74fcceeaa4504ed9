// bits_slice through the stand-in host, on packed matrices built here from
// 0/1 tables by the layout's own rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "files/packed_slice.h"
#include "tests/unit/module_entries.h"
#include "tests/unit/refusal_check.h"

namespace {

using snp::files::getValue;
using snp::files::slice_packed;

using namespace stand_in;

// A 0/1 table of R rows and C columns and its packed form.
struct Table {
    int R, C, B;
    std::vector<uint8_t> bits;    // row-major R x C
    std::vector<uint8_t> packed;  // column-major R x B
    uint8_t at(int r, int c) const { return c < C ? bits[r * C + c] : 0; }
};

Table make_table(int R, int C, unsigned seed) {
    Table t{R, C, (C - 1) / 8 + 1, {}, {}};
    std::mt19937 g(seed);
    t.bits.resize(static_cast<size_t>(R) * C);
    for (auto& b : t.bits) b = static_cast<uint8_t>(g() & 1);
    t.packed.assign(static_cast<size_t>(R) * t.B, 0);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            if (t.bits[r * C + c]) t.packed[r + R * (c / 8)] |= static_cast<uint8_t>(1u << (c % 8));
    return t;
}

Outcome slice(const mxArray* p, const mxArray* rows, const mxArray* cols, int nlhs = 1) {
    return call(mex_bits_slice, nlhs, {p, rows, cols});
}

// The result, checked element by element against the table.
void expect_slice(const Table& t, const std::vector<double>& rows, const std::vector<double>& cols) {
    Array p = uint8(t.R, t.B, t.packed);
    Outcome o = slice(p.get(), row(rows).get(), column(cols).get());
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_TRUE(o.clean());
    ASSERT_EQ(mxGetClassID(o[0]), mxUINT8_CLASS);
    ASSERT_EQ(dims(o[0]), (std::vector<mwSize>{rows.size(), cols.size()}));
    std::vector<uint8_t> got = bytes(o[0]);
    for (size_t j = 0; j < cols.size(); ++j)
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(got[i + rows.size() * j],
                      t.at(static_cast<int>(rows[i]) - 1, static_cast<int>(cols[j]) - 1))
                << "row index " << rows[i] << ", column index " << cols[j];
}

TEST(BitsSlice, WorkedExample) {
    // The row 1 0 1 1 0 0 0 0 1 packs to the bytes 13 and 1.
    Array p = uint8(1, 2, {13, 1});
    std::vector<double> cols;
    for (int c = 1; c <= 16; ++c) cols.push_back(c);
    Outcome o = slice(p.get(), scalar(1).get(), row(cols).get());
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_EQ(bytes(o[0]), (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{1, 16}));
}

TEST(BitsSlice, AnyRowsAndColumnsOfARandomTable) {
    // C not a multiple of 8: columns C+1..8B exist and read as 0.
    Table t = make_table(37, 61, 1);
    std::vector<double> all_rows, all_cols;
    for (int r = 1; r <= t.R; ++r) all_rows.push_back(r);
    for (int c = 1; c <= 8 * t.B; ++c) all_cols.push_back(c);
    expect_slice(t, all_rows, all_cols);
    // Repeated, decreasing, a consecutive run not from 1, and truncation.
    expect_slice(t, {3, 1, 3}, {64, 62, 61, 1, 1, 9});
    expect_slice(t, {5, 6, 7, 8}, {8, 9, 16, 17});
    expect_slice(t, {37, 36.99, 1.5}, {2.9, 61.999, 63.5});
    std::mt19937 g(2);
    std::vector<double> rr, cc;
    for (int k = 0; k < 200; ++k) rr.push_back(1 + g() % t.R);
    for (int k = 0; k < 150; ++k) cc.push_back(1 + g() % (8 * t.B));
    expect_slice(t, rr, cc);
    // One row, one column; C = 8 and C = 16 use every bit.
    expect_slice(make_table(1, 1, 3), {1}, {1, 2, 8});
    expect_slice(make_table(4, 8, 4), {4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<double> sixteen(all_cols.begin(), all_cols.begin() + 16);
    expect_slice(make_table(3, 16, 5), {1, 2, 3}, sixteen);
}

TEST(BitsSlice, IndexShapesAndEmptyLists) {
    Table t = make_table(6, 20, 6);
    Array p = uint8(t.R, t.B, t.packed);
    std::vector<double> r = {6, 1, 2, 5}, c = {1, 20, 24, 3, 3, 7};
    Outcome base = slice(p.get(), row(r).get(), row(c).get());
    ASSERT_FALSE(base.failed);
    std::vector<Array> row_forms, col_forms;
    row_forms.push_back(column(r));
    row_forms.push_back(real(2, 2, r));
    col_forms.push_back(column(c));
    col_forms.push_back(real(2, 3, c));
    col_forms.push_back(real_nd({1, 2, 3}, c));
    for (const Array& rows : row_forms) {
        for (const Array& cols : col_forms) {
            Outcome o = slice(p.get(), rows.get(), cols.get());
            ASSERT_FALSE(o.failed) << o.message;
            EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{4, 6}));
            EXPECT_EQ(bytes(o[0]), bytes(base[0]));
        }
    }
    struct Case {
        Array rows, cols;
        std::vector<mwSize> want;
    } empties[] = {
        {real(0, 0), row(c), {0, 6}},
        {row(r), real(1, 0), {4, 0}},
        {real(0, 3), real(3, 0), {0, 0}},
    };
    for (auto& e : empties) {
        Outcome o = slice(p.get(), e.rows.get(), e.cols.get());
        ASSERT_FALSE(o.failed) << o.message;
        EXPECT_EQ(dims(o[0]), e.want);
        EXPECT_EQ(mxGetClassID(o[0]), mxUINT8_CLASS);
    }
    // An empty packed matrix serves empty index lists.
    Outcome o = slice(uint8(0, 1).get(), real(0, 0).get(), real(1, 0).get());
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_EQ(dims(o[0]), (std::vector<mwSize>{0, 0}));
    // The number of outputs asked is not consulted.
    Outcome none = slice(p.get(), row(r).get(), row(c).get(), 0);
    ASSERT_FALSE(none.failed);
    EXPECT_TRUE(none[0] != nullptr);
}

TEST(BitsSlice, Refusals) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char* range = "Index out of range";
    const char* notDouble = "Index is not a real double array";
    const char* notUint8 = "Packed matrix is not a real uint8 array";
    const char* tooLarge = "Input has 2^31 or more rows, columns or indices";
    // P = 3 rows, Q = 2 byte columns: rows 1..3, columns 1..16.
    auto packed = [] { return uint8(3, 2, {1, 2, 3, 4, 5, 6}); };
    std::vector<refusal_check::refusal_case> cases;
    auto add3 = [&](const char* what, Array a, Array b, Array c, const char* id, const char* msg) {
        cases.push_back({what, refusal_check::inputs(std::move(a), std::move(b), std::move(c)), id, msg});
    };
    // The refusal tables (tests/refusal_tables/bits_slice.table) hold each
    // input count, every wrong class at each input, indices of 2^31 rows,
    // and NaN, Inf, -Inf, 0.5, -1, 2^31 and 1e300 as indices. What is left
    // here: the order of the checks, indices against the packed matrix's
    // extents, and classes and values the tables do not name.
    {
        // The count before any class.
        std::vector<Array> four;
        for (int k = 0; k < 4; ++k) four.push_back(scalar(1));
        cases.push_back({"four", std::move(four), "bits_slice:wrongInputCount", "only support 3 parameters"});
    }
    for (double bad : {0.0, 4.0, 0.999, 3.0000000000000004, -nan, 4294967297.0, -2147483649.0})
        add3("row value", packed(), row({1, bad, 2}), scalar(1), "bits_slice:indexOutOfRange", range);
    for (double bad : {0.0, 17.0, 16.5, 1e19})
        add3("column value", packed(), scalar(1), column({16, bad}), "bits_slice:indexOutOfRange", range);
    // Every test runs before the result exists, an empty partner list included.
    add3("bad row, no columns", packed(), scalar(9), real(1, 0), "bits_slice:indexOutOfRange", range);
    add3("no rows, bad column", packed(), real(0, 1), scalar(0), "bits_slice:indexOutOfRange", range);
    add3("empty packed", uint8(0, 1), scalar(1), scalar(1), "bits_slice:indexOutOfRange", range);
    for (mxClassID c : {mxINT8_CLASS, mxUINT16_CLASS})
        add3("packed class", of_class(c, 3, 2), scalar(1), scalar(1), "bits_slice:notUint8", notUint8);
    // Classes are all checked before any range; the rows before the columns.
    add3("bad rows, cols class", packed(), scalar(nan), complex_real(1, 1, {1}),
         "bits_slice:notRealDouble", notDouble);
    add3("packed class first", of_class(mxDOUBLE_CLASS, 1, 1), of_class(mxINT32_CLASS, 1, 1), scalar(0),
         "bits_slice:notUint8", notUint8);
    add3("2^31 packed rows", uint8(size_t{1} << 31, 0), scalar(1), scalar(1), "bits_slice:tooLarge", tooLarge);
    // Indices in range, but a result of 46341^2 = 2147488281 elements: refused
    // before anything is allocated.
    add3("result of 2^31 or more elements", uint8(1, 1, {1}), row(std::vector<double>(46341, 1)),
         row(std::vector<double>(46341, 1)), "bits_slice:tooLarge", "Result has 2^31 or more elements");

    refusal_check::expect_refusals(mex_bits_slice, cases);
}

// The bounds themselves: row P and column 8Q.
TEST(BitsSlice, BoundsAreAccepted) {
    Array p = uint8(3, 2, {0, 0, 0, 0, 0, 0x80});
    Outcome o = slice(p.get(), row({3, 1}).get(), row({16, 15}).get());
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_EQ(bytes(o[0]), (std::vector<uint8_t>{1, 0, 0, 0}));
}

// The kernel, apart from the host: a contiguous run and a gather give the
// single-value reader's answer for every element.
TEST(PackedSlice, AgreesWithGetValue) {
    Table t = make_table(50, 45, 9);
    std::vector<double> cols;
    for (int c = 48; c >= 1; --c) cols.push_back(c);
    for (std::vector<int32_t> rows : {std::vector<int32_t>{10, 11, 12, 13, 14}, {49, 0, 49, 7}}) {
        std::vector<uint8_t> out(rows.size() * cols.size(), 7);
        slice_packed(t.packed.data(), t.R, rows.data(), static_cast<int32_t>(rows.size()), cols.data(),
                     static_cast<int32_t>(cols.size()), out.data());
        for (size_t j = 0; j < cols.size(); ++j)
            for (size_t i = 0; i < rows.size(); ++i) {
                const int64_t c = static_cast<int64_t>(cols[j]) - 1;
                ASSERT_EQ(out[i + rows.size() * j], getValue(t.packed.data(), t.R, rows[i], c));
                ASSERT_EQ(out[i + rows.size() * j], t.at(rows[i], static_cast<int>(c)));
            }
    }
}

}  // namespace
