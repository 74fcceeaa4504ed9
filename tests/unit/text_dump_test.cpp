// text_dump through the stand-in host: file contents, refusals in their
// order, and nothing left open or allocated after any call.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tests/unit/test_files.h"
#include "tests/unit/module_entries.h"
#include "tests/unit/refusal_check.h"

namespace {

using namespace stand_in;

std::string temp_path(const std::string& name) { return ::temp_path("text_dump_test_", name); }


void write_all(const std::string& path, const std::string& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

Outcome dump(const mxArray* m, const std::string& path, const std::string& format, int nlhs = 0) {
    Array name = text(path), fmt = text(format);
    return call(mex_text_dump, nlhs, {m, name.get(), fmt.get()});
}

// Written, then read back byte for byte.
std::string dumped(const mxArray* m, const std::string& format) {
    std::string path = temp_path("out.txt");
    Outcome o = dump(m, path, format);
    EXPECT_FALSE(o.failed) << o.message;
    EXPECT_TRUE(o.clean());
    EXPECT_TRUE(o.no_outputs());
    std::string s = read_all(path);
    std::remove(path.c_str());
    return s;
}

TEST(TextDump, WritesOneLinePerRow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<mwSize> dims;
        std::vector<double> values;  // column-major
        const char* format;
        const char* want;
    } cases[] = {
        {{2, 2}, {1, 3, 2, 4}, " %d", " 1 2\n 3 4\n"},
        // Only the exact " %d" is whole numbers; %.0f rounds half to even.
        {{1, 4}, {2.4, 2.5, -0.4, 1e20}, " %d", " 2 2 -0 100000000000000000000\n"},
        {{2, 2}, {1, 3, 2, 4}, "%g", "12\n34\n"},
        {{1, 3}, {0.1, -2, 1e-7}, "%.17g ", "0.10000000000000001 -2 9.9999999999999995e-08 \n"},
        {{1, 4}, {nan, -nan, inf, -inf}, "%f,", "nan,-nan,inf,-inf,\n"},
        {{1, 2}, {0.0, -0.0}, "[%+06.1f]", "[+000.0][-000.0]\n"},
        {{1, 2}, {255, -0.75}, "%a|%%", "0x1.fep+7|%-0x1.8p-1|%\n"},
        {{1, 2}, {255, -inf}, "%A ", "0X1.FEP+7 -INF \n"},
        {{3, 1}, {1, 2, 3}, "%.1e\t", "1.0e+00\t\n2.0e+00\t\n3.0e+00\t\n"},
        {{1, 3}, {1, 2, 3}, "%lf ", "1.000000 2.000000 3.000000 \n"},
        // M x N x K: M lines of N*K values, trailing extents in storage order.
        {{2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, " %d", " 1 3 5 7\n 2 4 6 8\n"},
    };
    for (const auto& c : cases) {
        Array m = real_nd(c.dims, c.values);
        EXPECT_EQ(dumped(m.get(), c.format), c.want) << c.format;
    }
}

// The value loop against snprintf with the same format, on a table that
// spans several output blocks; the number of outputs asked is not consulted.
TEST(TextDump, LargeTableMatchesSnprintf) {
    const mwSize rows = 700, cols = 300;
    std::vector<double> v(rows * cols);
    for (size_t k = 0; k < v.size(); ++k) v[k] = std::sin(static_cast<double>(k)) * std::pow(10.0, k % 23 - 11.0);
    Array m = real(rows, cols, v);
    std::string want;
    char buf[64];
    for (mwSize i = 0; i < rows; ++i) {
        for (mwSize j = 0; j < cols; ++j) want.append(buf, std::snprintf(buf, sizeof buf, "%.17g ", v[i + rows * j]));
        want += '\n';
    }
    std::string path = temp_path("large.txt");
    Outcome o = dump(m.get(), path, "%.17g ", 3);
    ASSERT_FALSE(o.failed) << o.message;
    EXPECT_TRUE(o.clean());
    EXPECT_TRUE(o.no_outputs());
    EXPECT_EQ(read_all(path), want);
    std::remove(path.c_str());
}

// An empty matrix empties the file (it is created if absent): reading it
// back never returns what an earlier call wrote.
TEST(TextDump, EmptyMatrixLeavesAnEmptyFile) {
    std::string path = temp_path("empty.txt");
    for (auto d : {std::vector<mwSize>{0, 0}, {0, 3}, {3, 0}, {2, 0, 4}}) {
        write_all(path, "1 2 3\n");
        Array m = real_nd(d);
        Outcome o = dump(m.get(), path, " %d");
        ASSERT_FALSE(o.failed) << o.message;
        EXPECT_TRUE(o.clean());
        EXPECT_TRUE(exists(path));
        EXPECT_EQ(read_all(path), "");
        std::remove(path.c_str());
        o = dump(m.get(), path, "%g");
        EXPECT_TRUE(exists(path));
        EXPECT_EQ(read_all(path), "");
        std::remove(path.c_str());
    }
}

using refusal_check::inputs;
using refusal_check::refusal_case;

void add(std::vector<refusal_case>& cases, std::string what, std::vector<Array> in, const char* id,
         const char* message) {
    cases.push_back({std::move(what), std::move(in), id, message});
}

// Every refusal, in the order the inputs are used; none of them touches the
// target file, and none leaves anything behind.
TEST(TextDump, RefusalsTouchNoFile) {
    const std::string target = temp_path("keep.txt");
    const char* count = "only supports three parameters\n";
    const char* notDouble = "matrix is not a real double array\n";
    const char* nameNotChar = "file name is not a character array\n";
    const char* formatNotChar = "format is not a character array\n";
    const char* bad = "format conversion must be %[flags][width][.precision] with f, F, e, E, g, G, a or A (whole numbers: %.0f)\n";
    const char* none = "format has no conversion: it must print the value with %f, %e, %g or %a\n";
    const char* many = "format has more than one conversion: it must print one value\n";
    std::vector<refusal_case> cases;
    {
        std::vector<Array> v;
        add(cases, "no input", std::move(v), "text_dump:wrongInputCount", count);
        std::vector<Array> two;
        two.push_back(real(1, 1, {1}));
        two.push_back(text(target));
        add(cases, "two inputs", std::move(two), "text_dump:wrongInputCount", count);
        std::vector<Array> four = inputs(real(1, 1, {1}), text(target), text("%g"));
        four.push_back(text("%g"));
        add(cases, "four inputs", std::move(four), "text_dump:wrongInputCount", count);
    }
    // The count comes first, even before a bad class.
    {
        std::vector<Array> two;
        two.push_back(cell(1, 1));
        two.push_back(scalar(3));
        add(cases, "two bad inputs", std::move(two), "text_dump:wrongInputCount", count);
    }
    for (mxClassID c : {mxINT32_CLASS, mxSINGLE_CLASS, mxLOGICAL_CLASS, mxCHAR_CLASS, mxUINT8_CLASS})
        add(cases, "matrix class", inputs(of_class(c, 2, 2), text(target), text("%g")),
            "text_dump:notRealDouble", notDouble);
    add(cases, "complex", inputs(complex_real(1, 2), text(target), text("%g")),
        "text_dump:notRealDouble", notDouble);
    add(cases, "sparse", inputs(sparse(2, 2), text(target), text("%g")), "text_dump:notRealDouble",
        notDouble);
    add(cases, "cell", inputs(cell(1, 1), text(target), text("%g")), "text_dump:notRealDouble",
        notDouble);
    // An empty matrix of a wrong class is refused too.
    add(cases, "empty int32", inputs(of_class(mxINT32_CLASS, 0, 0), text(target), text("%g")),
        "text_dump:notRealDouble", notDouble);
    add(cases, "2^31 rows", inputs(real(size_t{1} << 31, 0), text(target), text("%g")),
        "text_dump:tooLarge", "matrix has 2^31 or more rows or columns\n");
    // The matrix class is checked before the file name, the name before the format.
    add(cases, "matrix before name", inputs(of_class(mxINT8_CLASS, 1, 1), scalar(1), scalar(1)),
        "text_dump:notRealDouble", notDouble);
    add(cases, "name not char", inputs(real(1, 1, {1}), scalar(1), text("%g")),
        "text_dump:fileNameNotChar", nameNotChar);
    add(cases, "name cell", inputs(real(1, 1, {1}), cell(1, 1), text("%g")),
        "text_dump:fileNameNotChar", nameNotChar);
    add(cases, "name before format", inputs(real(1, 1, {1}), of_class(mxUINT8_CLASS, 1, 3), text("%s")),
        "text_dump:fileNameNotChar", nameNotChar);
    add(cases, "name with NUL", inputs(real(1, 1, {1}), text(target + std::string(1, '\0') + "x"), text("%g")),
        "text_dump:fileNameNul", "file name contains a NUL character\n");
    add(cases, "format not char", inputs(real(1, 1, {1}), text(target), scalar(1)),
        "text_dump:formatNotChar", formatNotChar);
    add(cases, "format NUL", inputs(real(1, 1, {1}), text(target), text(std::string("%g\0%s", 5))),
        "text_dump:formatNul", "format contains a NUL character\n");
    struct FormatCase {
        const char* format;
        const char* id;
        const char* message;
    } formats[] = {
        {"%s", "text_dump:formatBadConversion", bad},
        {"%n", "text_dump:formatBadConversion", bad},
        {"%d", "text_dump:formatBadConversion", bad},
        {" %d ", "text_dump:formatBadConversion", bad},
        {"%Lf", "text_dump:formatBadConversion", bad},
        {"%*g", "text_dump:formatBadConversion", bad},
        {"%1$g", "text_dump:formatBadConversion", bad},
        {"%'g", "text_dump:formatBadConversion", bad},
        {"abc%", "text_dump:formatBadConversion", bad},
        {"", "text_dump:formatNoConversion", none},
        {"%% only", "text_dump:formatNoConversion", none},
        {"%g %g", "text_dump:formatManyConversions", many},
        {"%16777217g", "text_dump:formatTooWide", "format width or precision is above 16777216\n"},
        {"%.16777217g", "text_dump:formatTooWide", "format width or precision is above 16777216\n"},
        {"%.4294967297g", "text_dump:formatTooWide", "format width or precision is above 16777216\n"},
    };
    for (const auto& f : formats)
        add(cases, std::string("format ") + f.format, inputs(real(1, 1, {1}), text(target), text(f.format)),
            f.id, f.message);
    add(cases, "format too long", inputs(real(1, 1, {1}), text(target), text(std::string(254, ' ') + "%g")),
        "text_dump:formatTooLong", "format is longer than 255 characters\n");
    // An empty matrix still has its file name and format checked.
    add(cases, "empty, bad format", inputs(real(0, 0), text(target), text("%s")),
        "text_dump:formatBadConversion", bad);

    for (auto& c : cases) {
        write_all(target, "keep\n");
        refusal_check::expect_refusal(mex_text_dump, 1, refusal_check::list_of(c.in), c.id, c.message, c.what);
        EXPECT_EQ(read_all(target), "keep\n") << c.what;
    }
    std::remove(target.c_str());
}

// Files that cannot be written: refused, closed, and the call leaves nothing.
TEST(TextDump, OpenAndWriteFailures) {
    Array one = real(2, 2, {1, 2, 3, 4});
    std::vector<double> many(300000, 0.125);
    Array big = real(300, 1000, many);  // well over one output block
    struct Case {
        std::string path;
        const mxArray* m;
        const char* id;
        const char* message;
    } cases[] = {
        {temp_path("no_such_dir/out.txt"), one.get(), "text_dump:cannotOpen",
         "cannot open file for writing\n"},
        {std::getenv("SNP_TEST_TMP") ? std::getenv("SNP_TEST_TMP") : "/tmp", one.get(),
         "text_dump:cannotOpen", "cannot open file for writing\n"},
        {"", one.get(), "text_dump:cannotOpen", "cannot open file for writing\n"},
        {"/dev/full", one.get(), "text_dump:writeFailed", "cannot write file: the disk is full\n"},
        {"/dev/full", big.get(), "text_dump:writeFailed", "cannot write file: the disk is full\n"},
    };
    for (const auto& c : cases) {
        Outcome o = dump(c.m, c.path, "%.17g ");
        EXPECT_TRUE(o.failed) << c.path;
        EXPECT_EQ(o.identifier, c.id) << c.path;
        EXPECT_EQ(o.message, c.message) << c.path;
        EXPECT_TRUE(o.clean()) << c.path << " files " << o.files_leaked << " heap " << o.heap_leaked;
    }
    // An empty matrix to /dev/full writes nothing, so nothing fails.
    Array empty = real(0, 5);
    Outcome o = dump(empty.get(), "/dev/full", "%g");
    EXPECT_FALSE(o.failed) << o.message;
    EXPECT_TRUE(o.clean());
}

// A host allocation that fails (the file name's or the format's copy):
// the host's error passes through, and what the call held is released.
TEST(TextDump, HostAllocationFailureLeavesNothing) {
    std::string path = temp_path("alloc.txt");
    Array m = real(1, 2, {1, 2}), name = text(path), format = text("%g ");
    for (long k = 0; k < 2; ++k) {
        write_all(path, "keep\n");
        fail_host_allocation_after(k);
        Outcome o = call(mex_text_dump, 0, {m.get(), name.get(), format.get()});
        fail_host_allocation_after(-1);
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(o.identifier, stand_in::host_out_of_memory_id());
        EXPECT_TRUE(o.clean()) << k;
        EXPECT_EQ(read_all(path), "keep\n");
    }
    std::remove(path.c_str());
}

}  // namespace
