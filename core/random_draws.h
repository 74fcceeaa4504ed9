// Draws from the C library's process-wide rand(): one variate
// r = rand() / 2147483647.0 per draw.
#pragma once

#include <cstdint>

namespace snp {

// Each element in ascending order becomes +1 when its variate is > 0.5,
// else -1.
void initialize_int_random(int32_t* array, int32_t length);

// A category from 1 to n, drawn in proportion to the weights as they stand
// (not normalised; a draw beyond the running total is repeated). Arguments
// for which no variate can ever succeed (n <= 0, or no positive finite
// running total) raise a failure instead of an endless loop.
int32_t mnrnd(const double* weights, int32_t n);

}  // namespace snp
