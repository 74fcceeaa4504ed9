// Views of column-major 2-D and 3-D double arrays. create_* wraps memory it
// does not own (shallow_free_* releases the record only); malloc_* owns a new
// block (deep_free_* releases both). Element access checks nothing.
#pragma once

#include <cstdint>
#include <memory>

namespace snp {

struct mat2d {
    double* data;
    int32_t rows;
    int32_t cols;
};

struct mat3d {
    double* data;
    int32_t dim1;
    int32_t dim2;
    int32_t dim3;
};

mat2d* create_matrix(double* data, int32_t rows, int32_t cols);
mat2d* malloc_matrix(int32_t rows, int32_t cols, double fill);
void shallow_free_matrix(mat2d* m);
void deep_free_matrix(mat2d* m);
void initialize_matrix(mat2d* m, double value);
void copy_matrix_data(const mat2d* m, double* destination);

mat3d* create_matrix3(double* data, int32_t dim1, int32_t dim2, int32_t dim3);
mat3d* malloc_matrix3(int32_t dim1, int32_t dim2, int32_t dim3, double fill);
void shallow_free_matrix3(mat3d* m);
void deep_free_matrix3(mat3d* m);
void initialize_matrix3(mat3d* m, double value);

inline double get_matrix(const mat2d* m, int32_t i, int32_t j) {
    return m->data[i + j * m->rows];
}
inline void set_matrix(mat2d* m, int32_t i, int32_t j, double value) {
    m->data[i + j * m->rows] = value;
}
inline void add_matrix(mat2d* m, int32_t i, int32_t j, double value) {
    double& e = m->data[i + j * m->rows];
    e = value + e;
}

inline double get_matrix3(const mat3d* m, int32_t i, int32_t j, int32_t k) {
    return m->data[i + (j + k * m->dim2) * m->dim1];
}
inline void set_matrix3(mat3d* m, int32_t i, int32_t j, int32_t k, double value) {
    m->data[i + (j + k * m->dim2) * m->dim1] = value;
}
inline void add_matrix3(mat3d* m, int32_t i, int32_t j, int32_t k, double value) {
    double& e = m->data[i + (j + k * m->dim2) * m->dim1];
    e = value + e;
}

// Ownership at the edges: the matching release runs on every path.
struct view_release {
    void operator()(mat2d* m) const { shallow_free_matrix(m); }
    void operator()(mat3d* m) const { shallow_free_matrix3(m); }
};
struct owner_release {
    void operator()(mat2d* m) const { deep_free_matrix(m); }
    void operator()(mat3d* m) const { deep_free_matrix3(m); }
};
using view2d = std::unique_ptr<mat2d, view_release>;
using view3d = std::unique_ptr<mat3d, view_release>;
using owned2d = std::unique_ptr<mat2d, owner_release>;
using owned3d = std::unique_ptr<mat3d, owner_release>;

}  // namespace snp
