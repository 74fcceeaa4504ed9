// text_slice(file, rows, cols): the values at the chosen rows (line numbers)
// and columns (value numbers) of a numeric text matrix file, as a double
// matrix, in one forward pass that stops after the last wanted line.
#include "modules/text_slice.h"

#include <cstdint>

#include "files/row_slice.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace snp;
    host::run_entry("text_slice", kTextSliceFailures, [&] {
        if (nrhs != 3) raise(failure::wrong_input_count);
        host::char_string name = host::text_of(prhs[0], failure::not_char, failure::name_nul);
        const host::real_array rows = host::real_array_of(prhs[1], failure::too_large);
        const host::real_array cols = host::real_array_of(prhs[2], failure::too_large);
        // An empty list gives the empty matrix of its shape, and no file is
        // opened.
        if (rows.count == 0 || cols.count == 0) {
            plhs[0] = mxCreateDoubleMatrix(static_cast<mwSize>(rows.count), static_cast<mwSize>(cols.count), mxREAL);
            return;
        }
        if (int64_t{rows.count} * cols.count > INT32_MAX) raise(failure::too_large);
        plhs[0] = mxCreateDoubleMatrix(static_cast<mwSize>(rows.count), static_cast<mwSize>(cols.count), mxREAL);
        files::slice_text_file(name.get(), rows.values, rows.count, cols.values, cols.count,
                               mxGetPr(plhs[0]));
    });
}
