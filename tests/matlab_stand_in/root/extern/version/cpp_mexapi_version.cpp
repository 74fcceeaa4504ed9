// A stand-in for the version source MATLAB's mex compiles into every
// module (see ../include/matrix.h): the query MATLAB calls on load to learn
// which array API the module was built for. Ours, not MATLAB's. It is not
// clean under -Wextra on purpose: a build must not apply its own
// warnings-as-errors to MATLAB's sources.
#include "mex.h"

#define SNP_STAND_IN_RELEASE 0x2018a

extern "C" void mexfilerequiredapiversion(unsigned int* built_by_release,
                                          unsigned int* target_api_version) {
    int unused_local;
    *built_by_release = SNP_STAND_IN_RELEASE;
    // 1: the interleaved complex API (MATLAB_DEFAULT_RELEASE=R2018a).
#if defined(MATLAB_DEFAULT_RELEASE)
    *target_api_version = 1;
#else
    *target_api_version = 0;
#endif
}
