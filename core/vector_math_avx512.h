// Internal to core/vector_math*.cpp and hmm/pass_steps*.cpp: the 8-lane
// kernels (core/vector_math_avx512.cpp, the only core unit with 512-bit code;
// call them only where lanes8_available()).
#pragma once

#include "core/vector_math.h"

namespace snp::detail {

// The 8-lane table: returned by math_kernels_for only where lanes8_available().
extern const math_kernels kLanes8Kernels;

}  // namespace snp::detail
