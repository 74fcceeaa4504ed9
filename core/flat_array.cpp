#include "core/flat_array.h"

#include "core/heap_block.h"
#include "core/failure.h"

namespace snp {

void initialize_int(int32_t* array, int32_t length, int32_t value) {
    for (int32_t i = 0; i < length; ++i) array[i] = value;
}

void array_plus_constant(const double* source, int32_t length, double* destination, double c) {
    for (int32_t i = 0; i < length; ++i) destination[i] = source[i] + c;
}

void array_plus_array(const double* x, const double* y, double* destination, int32_t length,
                      double a, double b) {
    for (int32_t i = 0; i < length; ++i) {
        double ax = a * x[i];
        double by = b * y[i];
        destination[i] = ax + by;
    }
}

void array_copy(const double* source, int32_t length, double* destination) {
    for (int32_t i = 0; i < length; ++i) destination[i] = source[i];
}

void normalize(double* array, int32_t length) {
    if (length <= 0) return;
    double sum = 0.0;
    for (int32_t i = 0; i < length; ++i) sum += array[i];
    for (int32_t i = 0; i < length; ++i) array[i] = array[i] / sum;
}

int32_t* malloc_int_array(int32_t n, int32_t value) {
    auto* p = static_cast<int32_t*>(heap_alloc(n, sizeof(int32_t)));
    initialize_int(p, n, value);
    return p;
}

double* malloc_double_array(int32_t n, double value) {
    auto* p = static_cast<double*>(heap_alloc(n, sizeof(double)));
    for (int32_t i = 0; i < n; ++i) p[i] = value;
    return p;
}

double get_value(const double* data, int32_t i, int32_t j, int32_t rows, int32_t cols) {
    if (i < 0 || j < 0 || i >= rows || j >= cols) raise(failure::index_out_of_bound);
    return data[i + static_cast<int64_t>(j) * rows];
}

}  // namespace snp
