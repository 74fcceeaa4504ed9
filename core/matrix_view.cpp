#include "core/matrix_view.h"

#include <cstdlib>
#include <cstring>

#include "core/heap_block.h"
#include "core/failure.h"

namespace snp {

namespace {
template <class T>
T* new_record() {
    void* p = std::malloc(sizeof(T));
    if (!p) raise(failure::out_of_memory);
    return static_cast<T*>(p);
}

void fill(double* d, int32_t n, double value) {
    for (int32_t i = 0; i < n; ++i) d[i] = value;
}
}  // namespace

mat2d* create_matrix(double* data, int32_t rows, int32_t cols) {
    mat2d* m = new_record<mat2d>();
    *m = mat2d{data, rows, cols};
    return m;
}

mat2d* malloc_matrix(int32_t rows, int32_t cols, double value) {
    int32_t n = checked_count(int64_t{rows} * cols);
    heap_array<double> block(static_cast<double*>(heap_alloc(n, sizeof(double))));
    fill(block.get(), n, value);
    mat2d* m = new_record<mat2d>();
    *m = mat2d{block.release(), rows, cols};
    return m;
}

void shallow_free_matrix(mat2d* m) { std::free(m); }

void deep_free_matrix(mat2d* m) {
    if (!m) return;
    std::free(m->data);
    std::free(m);
}

void initialize_matrix(mat2d* m, double value) { fill(m->data, m->rows * m->cols, value); }

void copy_matrix_data(const mat2d* m, double* destination) {
    // Same offsets on both sides: one contiguous copy.
    int32_t n = m->rows * m->cols;
    if (n > 0) std::memcpy(destination, m->data, static_cast<size_t>(n) * sizeof(double));
}

mat3d* create_matrix3(double* data, int32_t dim1, int32_t dim2, int32_t dim3) {
    mat3d* m = new_record<mat3d>();
    *m = mat3d{data, dim1, dim2, dim3};
    return m;
}

mat3d* malloc_matrix3(int32_t dim1, int32_t dim2, int32_t dim3, double value) {
    int32_t n = checked_count(int64_t{checked_count(int64_t{dim1} * dim2)} * dim3);
    heap_array<double> block(static_cast<double*>(heap_alloc(n, sizeof(double))));
    fill(block.get(), n, value);
    mat3d* m = new_record<mat3d>();
    *m = mat3d{block.release(), dim1, dim2, dim3};
    return m;
}

void shallow_free_matrix3(mat3d* m) { std::free(m); }

void deep_free_matrix3(mat3d* m) {
    if (!m) return;
    std::free(m->data);
    std::free(m);
}

void initialize_matrix3(mat3d* m, double value) {
    fill(m->data, m->dim1 * m->dim2 * m->dim3, value);
}

}  // namespace snp
