// text_dump(M, FILE, FMT): writes the rows of the double matrix M to FILE,
// one line per row, every value printed with the number format FMT.
#include "modules/text_dump.h"

#include <cstdint>

#include "files/number_format.h"
#include "files/text_matrix_writer.h"
#include "files/value_printer.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int, mxArray*[], int nrhs, const mxArray* prhs[]) {
    using namespace snp;
    host::run_entry("text_dump", kTextDumpFailures, [&] {
        if (nrhs != 3) raise(failure::wrong_input_count);
        const mxArray* matrix = prhs[0];
        if (!host::is_real_double(matrix)) raise(failure::not_real_double);
        const int32_t M = host::extent32(host::rows_of(matrix), failure::too_large);
        const int32_t N = host::extent32(host::cols_of(matrix), failure::too_large);
        host::char_string name = host::text_of(prhs[1], failure::not_char, failure::name_nul);
        files::number_format format;
        {
            host::char_string text =
                host::text_of(prhs[2], failure::format_not_char, failure::format_nul);
            format = files::parse_number_format(text.get());
        }
        const files::value_printer printer = files::make_value_printer(format);
        // An empty matrix still empties the file: reading it back must not
        // give what an earlier call wrote.
        const double* data = M > 0 && N > 0 ? mxGetPr(matrix) : nullptr;
        files::write_matrix_file(name.get(), data, M, N, printer);
    });
}
