// The only place that names the host's header. Modules include this and use
// the documented MEX C API; the stand-in host (host/stand_in) provides the
// same functions for C++ tests.
#pragma once

#if defined(USE_STAND_IN_HOST)
#include "host/stand_in/stand_in_mex.h"
#else
#include <mex.h>
#endif

#include <cstdint>
#include <limits>

#define MEX_EXPORT __attribute__((visibility("default")))

namespace snp::host {

// Octave keeps ranges, diagonal and permutation matrices lazily, and leaks
// a little on every call that asks such an input for its extents before
// its data; asked for the data first, it does not (measured: mxGetN,
// mxGetNumberOfDimensions and mxGetDimensions leak when asked first). Every
// extent of an input is read through the functions below.
inline void settle(const mxArray* a) {
    if (mxIsNumeric(a) || mxIsLogical(a)) (void)mxGetData(a);
}

inline size_t rows_of(const mxArray* a) {
    settle(a);
    return mxGetM(a);
}

inline size_t cols_of(const mxArray* a) {
    settle(a);
    return mxGetN(a);
}

inline size_t count_of(const mxArray* a) {
    settle(a);
    return mxGetNumberOfElements(a);
}


inline bool is_empty(const mxArray* a) {
    settle(a);
    return mxIsEmpty(a);
}

// A real, full, double array: the only kind whose elements mxGetPr gives as
// doubles in every host.
inline bool is_real_double(const mxArray* a) {
    return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

// Host extents are mwSize; the kernels count in signed 32-bit.
inline bool fits_int32(mwSize v) {
    return v <= static_cast<mwSize>(std::numeric_limits<int32_t>::max());
}

}  // namespace snp::host

namespace host = snp::host;
