// text_dump(M, FILE, FMT): writes the rows of the double matrix M to FILE,
// one line per row, every value printed with the number format FMT.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "files/number_format.h"
#include "files/output_file.h"
#include "files/text_matrix_writer.h"
#include "files/value_printer.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

namespace {

constexpr const char* kInputCount = "only supports three parameters\n";
constexpr const char* kNotRealDouble = "matrix is not a real double array\n";
constexpr const char* kTooLarge = "matrix has 2^31 or more rows or columns\n";
constexpr const char* kNameNotChar = "file name is not a character array\n";
constexpr const char* kNameNul = "file name contains a NUL character\n";
constexpr const char* kFormatNotChar = "format is not a character array\n";
constexpr const char* kFormatNul = "format contains a NUL character\n";
constexpr const char* kCannotOpen = "cannot open file for writing\n";
constexpr const char* kWriteFailed = "cannot write file (disk full?)\n";

// A NUL inside the array would silently shorten the text: another file, or
// another format, than the one given.
host::char_string text_of(const mxArray* a, const char* not_char_reason, const char* not_char,
                          const char* nul_reason, const char* has_nul) {
    host::char_string s = host::string_of(a, not_char_reason, not_char);
    if (host::cut_at_nul(a, s.get())) fail(nul_reason, has_nul);
    return s;
}

void refuse_format(format_status s) {
    switch (s) {
        case format_status::ok: return;
        case format_status::too_long:
            fail("formatTooLong", "format is longer than 255 characters\n");
        case format_status::no_conversion:
            fail("formatNoConversion",
                 "format has no conversion: it must print the value with %f, %e, %g or %a\n");
        case format_status::many_conversions:
            fail("formatManyConversions",
                 "format has more than one conversion: it must print one value\n");
        case format_status::bad_conversion:
            fail("formatBadConversion",
                 "format conversion must be %[flags][width][.precision] with f, F, e, E, g, G, "
                 "a or A (whole numbers: %.0f)\n");
        case format_status::too_wide:
            fail("formatTooWide", "format width or precision is above 999\n");
    }
}

void dump(const mxArray* matrix, const mxArray* name_in, const mxArray* format_in) {
    if (!host::is_real_double(matrix)) fail("notRealDouble", kNotRealDouble);
    const int32_t M = host::rows32(matrix, "tooLarge", kTooLarge);
    const int32_t N = host::cols32(matrix, "tooLarge", kTooLarge);

    host::char_string name = text_of(name_in, "fileNameNotChar", kNameNotChar, "fileNameNul", kNameNul);
    number_format format;
    {
        host::char_string text =
            text_of(format_in, "formatNotChar", kFormatNotChar, "formatNul", kFormatNul);
        refuse_format(parse_number_format(text.get(), &format));
    }
    const value_printer printer = make_value_printer(format);

    // An empty matrix still empties the file: reading it back must not give
    // what an earlier call wrote. A call that fails from here on leaves no
    // part of the matrix behind (files/output_file.h).
    text_file::output_file out;
    if (!text_file::open_for_writing(name.get(), out)) fail("cannotOpen", kCannotOpen);
    // The writer hands over large blocks; a stdio buffer would only copy them.
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    const double* data = M > 0 && N > 0 ? mxGetPr(matrix) : nullptr;
    if (!write_text_matrix(out.file, data, M, N, printer)) fail("writeFailed", kWriteFailed);
    if (!out.commit()) fail("writeFailed", kWriteFailed);
}

}  // namespace

extern "C" MEX_EXPORT void mexFunction(int, mxArray*[], int nrhs, const mxArray* prhs[]) {
    host::run_entry("text_dump", [&] {
        if (nrhs != 3) fail("wrongInputCount", kInputCount);
        dump(prhs[0], prhs[1], prhs[2]);
    });
}
