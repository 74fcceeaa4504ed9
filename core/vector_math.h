// exp and log four or eight at a time, giving the bits of the C library's
// scalar calls.
//
// On x86-64 with AVX2 and FMA the math library dispatches exp and log to its
// FMA variants. The 4-lane forms here repeat those variants instruction by
// instruction (each fused multiply-add where the library fuses, with the
// library's own tables, copied from the loaded library at first use); the lanes
// the library sends to its special-case code take the scalar call. At first
// use a guard checks the CPU, that the process's exp and log are the math
// library's, the code bytes of the variant that the library dispatches to and
// the bytes of its tables. When anything differs, or the environment variable
// SNP_SCALAR_MATH is set to a value other than "" or "0" (read once), every
// function here runs the scalar calls instead. Either way the results are
// those of the scalar calls, bit for bit. The 8-lane forms (AVX-512) are the
// same instruction sequence widened; they run where the guard passed and the
// CPU and the OS support AVX-512F/DQ/VL, unless SNP_VECTOR_LANES=4 (read once)
// keeps the 4-lane ones.
#pragma once

#include <cstddef>

namespace snp {

enum class vector_math_state {
    on,               // vector forms in use
    forced_off,       // SNP_SCALAR_MATH set
    no_cpu_support,   // no AVX2 or FMA
    foreign_exp_log,  // exp/log of this process are not the math library's
    unknown_variant,  // the dispatched code or its tables are not the ones replicated
};

// The state the guard decided, once (thread-safe) at first use.
vector_math_state vector_math_status();
const char* vector_math_state_name(vector_math_state s);

// The one choice of implementation, made at the start of each call and
// passed down: every kernel with more than one form looks its form up in a
// table by this value and tests nothing else. Wider lanes plug in here.
enum class math_path {
    scalar,  // the scalar calls, with the log-sum shortcuts
    plain,   // the scalar calls without the shortcuts, whose proofs assume round-to-nearest
    lanes4,  // the 4-lane forms
    lanes8,  // the 8-lane forms
};

// lanes8 or lanes4 (the widest allowed) where the guard passed, no
// scalar_math_scope is open and the floating-point environment is the
// default one (round to nearest, no flush of subnormals: read from the
// control register, a few cycles); plain where that environment is not in
// force; else scalar.
math_path active_math_path();
// Whether vector forms, of either width, would run now.
inline bool vector_math_on() {
    const math_path p = active_math_path();
    return p == math_path::lanes4 || p == math_path::lanes8;
}
// Whether the 8-lane forms can run in this process: the guard passed, and
// the CPU has AVX-512F, DQ and VL with the OS saving their registers.
// SNP_VECTOR_LANES=4 and four_lane_math_scope do not change this answer.
bool lanes8_available();
// The lane count of the vector forms that would run now: 8, 4, or 0.
int vector_math_lanes();
// Whether the floating-point environment is the default one.
bool default_float_environment();

// The element-wise forms of one path.
struct math_kernels {
    void (*exp_n)(const double* x, double* y, std::size_t n);
    void (*log_n)(const double* x, double* y, std::size_t n);
    void (*log_exp_plus_one_n)(const double* x, double* y, std::size_t n);
    void (*logsum_xy_n)(const double* a, const double* b, double* out, std::size_t n);
    void (*logsum_xc_n)(const double* a, double c, double* out, std::size_t n);
};
const math_kernels& math_kernels_for(math_path path);

// y[i] = std::exp(x[i]); y may be x.
void exp_n(const double* x, double* y, std::size_t n);
// y[i] = std::log(x[i]); y may be x.
void log_n(const double* x, double* y, std::size_t n);
// y[i] = std::log(std::exp(x[i]) + 1.0); y may be x.
void log_exp_plus_one_n(const double* x, double* y, std::size_t n);
// out[i] = logsum_xy(a[i], b[i]); out may be a or b.
void logsum_xy_n(const double* a, const double* b, double* out, std::size_t n);
// out[i] = logsum_xy(a[i], c); out may be a.
void logsum_xc_n(const double* a, double c, double* out, std::size_t n);

// The forms above dispatch through math_kernels_for(active_math_path()).
// The scalar forms of the above, whatever the state: the reference.
void exp_n_scalar(const double* x, double* y, std::size_t n);
void log_n_scalar(const double* x, double* y, std::size_t n);
void log_exp_plus_one_n_scalar(const double* x, double* y, std::size_t n);
void logsum_xy_n_scalar(const double* a, const double* b, double* out, std::size_t n);
void logsum_xc_n_scalar(const double* a, double c, double* out, std::size_t n);

namespace detail {
// The guard itself, uncached: what vector_math_status would decide with the
// given value of SNP_SCALAR_MATH (null: unset) if the process's exp and log
// were the given functions (null: the ones this code calls).
vector_math_state probe_vector_math(const char* scalar_math_env, double (*exp_fn)(double) = nullptr,
                                    double (*log_fn)(double) = nullptr);
}  // namespace detail

// While one lives, every form here and every kernel built on them takes the
// scalar path: for comparing both paths in one process (tests, benchmarks).
class scalar_math_scope {
public:
    scalar_math_scope();
    ~scalar_math_scope();
    scalar_math_scope(const scalar_math_scope&) = delete;
    scalar_math_scope& operator=(const scalar_math_scope&) = delete;
};

// While one lives, the vector forms run four lanes wide where eight would
// run: for comparing the widths in one process.
class four_lane_math_scope {
public:
    four_lane_math_scope();
    ~four_lane_math_scope();
    four_lane_math_scope(const four_lane_math_scope&) = delete;
    four_lane_math_scope& operator=(const four_lane_math_scope&) = delete;
};

}  // namespace snp
