// text_dump(M, FILE, FMT): writes the rows of the double matrix M to FILE,
// one line per row, every value printed with the number format FMT.
#pragma once

#include "calls/inputs.h"
#include "files/number_format.h"
#include "files/text_matrix_writer.h"
#include "files/value_printer.h"

namespace snp::calls {

struct text_dump {
    static constexpr const char* name = "text_dump";
    enum { IN_MATRIX, IN_FILE, IN_FORMAT };

    // Every failed write has the one identifier, its message the cause.
    static constexpr failure_text failures[] = {
        {failure::wrong_input_count, "wrongInputCount", "only supports three parameters\n"},
        {failure::not_real_double, "notRealDouble", "matrix is not a real double array\n"},
        {failure::too_large, "tooLarge", "matrix has 2^31 or more rows or columns\n"},
        {failure::not_char, "fileNameNotChar", "file name is not a character array\n"},
        {failure::name_nul, "fileNameNul", "file name contains a NUL character\n"},
        {failure::format_not_char, "formatNotChar", "format is not a character array\n"},
        {failure::format_nul, "formatNul", "format contains a NUL character\n"},
        {failure::cannot_open, "cannotOpen", "cannot open file for writing\n", failure_kind::file},
        {failure::write_failed, "writeFailed", "cannot write file (disk full?)\n", failure_kind::file},
        {failure::pipe_closed, "writeFailed", "cannot write file: the reader closed the pipe\n",
         failure_kind::file},
        {failure::disk_full, "writeFailed", "cannot write file: the disk is full\n", failure_kind::file},
        {failure::file_too_large, "writeFailed", "cannot write file: the file is too large\n",
         failure_kind::file},
        {failure::write_io_error, "writeFailed", "cannot write file: input/output error\n",
         failure_kind::file},
        {failure::format_too_long, "formatTooLong", "format is longer than 255 characters\n"},
        {failure::format_no_conversion, "formatNoConversion",
         "format has no conversion: it must print the value with %f, %e, %g or %a\n"},
        {failure::format_many_conversions, "formatManyConversions",
         "format has more than one conversion: it must print one value\n"},
        {failure::format_bad_conversion, "formatBadConversion",
         "format conversion must be %[flags][width][.precision] with f, F, e, E, g, G, a or A "
         "(whole numbers: %.0f)\n"},
        {failure::format_too_wide, "formatTooWide", "format width or precision is above 16777216\n"},
    };

    template <class View>
    static void run(View& v) {
        if (v.inputs() != 3) raise(failure::wrong_input_count);
        if (!v.is_real_double(IN_MATRIX)) raise(failure::not_real_double);
        const int32_t M = extent32(v.rows(IN_MATRIX), failure::too_large);
        const int32_t N = extent32(v.cols(IN_MATRIX), failure::too_large);
        const std::string file = file_name_input(v, IN_FILE, failure::not_char, failure::name_nul);
        const std::string text = text_input(v, IN_FORMAT, failure::format_not_char, failure::format_nul);
        const files::value_printer printer = files::make_value_printer(files::parse_number_format(text.c_str()));
        // An empty matrix still empties the file: reading it back must not
        // give what an earlier call wrote.
        const double* data = M > 0 && N > 0 ? v.doubles(IN_MATRIX) : nullptr;
        v.compute([&] { files::write_matrix_file(file.c_str(), data, M, N, printer); });
    }
};

}  // namespace snp::calls
