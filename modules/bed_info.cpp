// [nSample, nSnp] = bed_info(BED): the sample and SNP counts of a PLINK .bed
// file (the line counts of the .fam and .bim beside it), after checking its
// magic bytes and its size.
#include "modules/bed_info.h"

#include "files/bed_file.h"
#include "host/char_arg.h"
#include "host/entry.h"
#include "host/mex_api.h"

extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace snp;
    host::run_entry("bed_info", kBedInfoFailures, [&] {
        if (nrhs != 1) raise(failure::wrong_input_count);
        if (nlhs > 2) raise(failure::too_many_outputs);
        host::char_string name = host::text_of(prhs[0], failure::not_char, failure::name_nul);
        const files::bed_size size = files::open_bed(name.get()).size;
        plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[0]) = size.samples;
        if (nlhs < 2) return;
        plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[1]) = size.snps;
    });
}
