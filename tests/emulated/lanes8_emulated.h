// The 8-lane sequences (core/vector_math_lanes8.inc, hmm/pass_steps_lanes8.inc)
// over a backend of two 4-lane AVX2 halves with the semantics of the AVX-512
// one lane for lane: on a CPU without AVX-512 the tests check the sequence
// itself against the scalar calls. Use only where the guard passed
// (vector_math_status() == on): the kernels read the tables it copies.
#pragma once

#include "core/vector_math.h"
#include "hmm/pass_steps.h"

namespace lanes8_emulated {

const snp::math_kernels& math_kernels();
const snp::pass_kernels& pass_kernels();

}  // namespace lanes8_emulated
