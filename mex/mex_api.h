// The only place that names the host's header. The MEX view includes this
// and uses the documented MEX C API; the stand-in host (mex/stand_in)
// provides the same functions for C++ tests.
#pragma once

#if defined(USE_STAND_IN_HOST)
#include "mex/stand_in/stand_in_mex.h"
#else
#include <mex.h>
#endif

#include <cstdint>
#include <limits>

#define MEX_EXPORT __attribute__((visibility("default")))

namespace snp::mex {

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

// A host extent as the contracts take it: 64-bit, saturated far above the
// 32-bit limits they test.
inline int64_t extent64(mwSize v) {
    constexpr mwSize kTop = mwSize{1} << 62;
    return static_cast<int64_t>(v < kTop ? v : kTop);
}

}  // namespace snp::mex
