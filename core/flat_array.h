// Operations on flat arrays with a separate signed 32-bit length; a length
// of 0 or less touches nothing.
#pragma once

#include <cstdint>

namespace snp {

void initialize_int(int32_t* array, int32_t length, int32_t value);
void array_plus_constant(const double* source, int32_t length, double* destination, double c);
void array_plus_array(const double* x, const double* y, double* destination, int32_t length,
                      double a, double b);
void array_copy(const double* source, int32_t length, double* destination);
void normalize(double* array, int32_t length);
int32_t* malloc_int_array(int32_t n, int32_t value);
double* malloc_double_array(int32_t n, double value);

// Checked read of element (i, j) of a rows x cols column-major array. Out of
// bounds (negative included) raises failure::index_out_of_bound: the
// caller's session must survive.
double get_value(const double* data, int32_t i, int32_t j, int32_t rows, int32_t cols);

}  // namespace snp
