#include "core/vector_math.h"

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cfenv>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#endif

#include "core/log_domain.h"
#include "core/vector_math_avx2.h"
#include "core/vector_math_avx512.h"

namespace snp {

namespace detail {
exp_tables g_exp_tables;
log_tables g_log_tables;
}  // namespace detail

namespace {

// What the kernels replicate: the math library of Debian 12 (glibc 2.36) on
// x86-64, whose exp@GLIBC_2.29 and log@GLIBC_2.29 are errno wrappers that
// reach the FMA variants through an IRELATIVE slot. Every byte that decides
// a result is checked: the wrappers (their calls carry the slot's place), the
// two variants (their rip-relative loads carry the tables' places) and the
// tables. FNV-1a digests.
constexpr std::size_t kExpWrapperBytes = 0x5f;
constexpr std::size_t kLogWrapperBytes = 0x39;
constexpr std::size_t kExpCodeBytes = 0x1e8;
constexpr std::size_t kLogCodeBytes = 0x242;
constexpr uint64_t kExpWrapperDigest = 0xa31e721483161f31ull;
constexpr uint64_t kLogWrapperDigest = 0x235d98ed9072a8edull;
constexpr uint64_t kExpCodeDigest = 0xa90bb95e6492e274ull;
constexpr uint64_t kLogCodeDigest = 0x69b430fa4f3769a9ull;
constexpr uint64_t kExpTablesDigest = 0xf0bfe890a23d9847ull;
constexpr uint64_t kLogTablesDigest = 0xfd25667d063a827bull;
// Places relative to the start of each variant.
constexpr std::ptrdiff_t kExpTablesAt = 0x3bf70;
constexpr std::ptrdiff_t kLogTablesAt = 0x3c600;
constexpr std::ptrdiff_t kLogMinusOneAt = 0x21c50;  // the -1 of r = z*invc - 1
constexpr std::ptrdiff_t kLogTwoTo27At = 0x1e368;   // the split of r near 1
constexpr std::ptrdiff_t kLogOneAt = 0x15500;       // the 1 of r = x - 1

uint64_t digest(const unsigned char* p, std::size_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

int32_t rel32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The function an x86-64 PLT entry `jmp *slot(%rip)` jumps to, or null.
const unsigned char* plt_target(const unsigned char* plt) {
    if (plt[0] != 0xff || plt[1] != 0x25) return nullptr;
    const unsigned char* slot = plt + 6 + rel32(plt + 2);
    const unsigned char* target;
    std::memcpy(&target, slot, sizeof target);
    return target;
}

bool double_at(const unsigned char* p, double want) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return std::memcmp(&v, &want, sizeof v) == 0;
}

// f itself when it is the start of a function of the math library, else
// null. (Names are not compared: log shares its address with aliases such as
// logf64; the digests of the code decide which function it is.)
const void* math_library_function(const void* f) {
    Dl_info info;
    if (!dladdr(f, &info) || !info.dli_fname || info.dli_saddr != f) return nullptr;
    const char* base = std::strrchr(info.dli_fname, '/');
    base = base ? base + 1 : info.dli_fname;
    return std::strcmp(base, "libm.so.6") == 0 ? f : nullptr;
}

bool cpu_has_avx2_fma() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

// AVX-512F, DQ and VL, and the OS saving the opmask and ZMM registers
// (XCR0 bits 5-7) besides the SSE and AVX ones (bits 1-2).
bool cpu_has_avx512() {
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c >> 27 & 1)) return false;  // OSXSAVE
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    const bool f = b >> 16 & 1, dq = b >> 17 & 1, vl = b >> 31 & 1;
    if (!(f && dq && vl)) return false;
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    (void)hi;
    return (lo & 0xe6u) == 0xe6u;
#else
    return false;
#endif
}

struct variant_code {
    const unsigned char* exp = nullptr;
    const unsigned char* log = nullptr;
};

vector_math_state check_library(double (*process_exp)(double), double (*process_log)(double),
                                variant_code* code) {
    // dladdr, not dlopen: it allocates nothing, so a first call inside a host
    // call leaves the heap as it was.
    const void* libm_exp = math_library_function(reinterpret_cast<const void*>(process_exp));
    const void* libm_log = math_library_function(reinterpret_cast<const void*>(process_log));
    if (!libm_exp || !libm_log) return vector_math_state::foreign_exp_log;

    auto ew = static_cast<const unsigned char*>(libm_exp);
    auto lw = static_cast<const unsigned char*>(libm_log);
    if (digest(ew, kExpWrapperBytes) != kExpWrapperDigest ||
        digest(lw, kLogWrapperBytes) != kLogWrapperDigest)
        return vector_math_state::unknown_variant;
    // exp: push; movq; call plt. log: pxor; ucomisd; jae; jmp plt.
    if (ew[6] != 0xe8 || lw[0xa] != 0xe9) return vector_math_state::unknown_variant;
    const unsigned char* exp_code = plt_target(ew + 11 + rel32(ew + 7));
    const unsigned char* log_code = plt_target(lw + 0xf + rel32(lw + 0xb));
    if (!exp_code || !log_code || digest(exp_code, kExpCodeBytes) != kExpCodeDigest ||
        digest(log_code, kLogCodeBytes) != kLogCodeDigest)
        return vector_math_state::unknown_variant;
    const unsigned char* et = exp_code + kExpTablesAt;
    const unsigned char* lt = log_code + kLogTablesAt;
    if (digest(et, sizeof(detail::exp_tables)) != kExpTablesDigest ||
        digest(lt, sizeof(detail::log_tables)) != kLogTablesDigest ||
        !double_at(log_code + kLogMinusOneAt, -1.0) ||
        !double_at(log_code + kLogTwoTo27At, 134217728.0) || !double_at(log_code + kLogOneAt, 1.0))
        return vector_math_state::unknown_variant;
    code->exp = exp_code;
    code->log = log_code;
    return vector_math_state::on;
}

bool env_forces_scalar(const char* v) { return v && *v && std::strcmp(v, "0") != 0; }

vector_math_state decide() {
    if (env_forces_scalar(std::getenv("SNP_SCALAR_MATH"))) return vector_math_state::forced_off;
    if (!cpu_has_avx2_fma()) return vector_math_state::no_cpu_support;
    variant_code code;
    vector_math_state s = check_library(&::exp, &::log, &code);
    if (s == vector_math_state::on) {
        // Once, before any kernel runs: the kernels read these copies.
        std::memcpy(&detail::g_exp_tables, code.exp + kExpTablesAt, sizeof detail::g_exp_tables);
        std::memcpy(&detail::g_log_tables, code.log + kLogTablesAt, sizeof detail::g_log_tables);
    }
    return s;
}

}  // namespace

namespace detail {
vector_math_state probe_vector_math(const char* scalar_math_env, double (*exp_fn)(double),
                                    double (*log_fn)(double)) {
    if (env_forces_scalar(scalar_math_env)) return vector_math_state::forced_off;
    if (!cpu_has_avx2_fma()) return vector_math_state::no_cpu_support;
    variant_code code;
    return check_library(exp_fn ? exp_fn : &::exp, log_fn ? log_fn : &::log, &code);
}
}  // namespace detail

vector_math_state vector_math_status() {
    static const vector_math_state state = decide();
    return state;
}

bool lanes8_available() {
    static const bool available = vector_math_status() == vector_math_state::on && cpu_has_avx512();
    return available;
}

namespace {
std::atomic<int> g_scalar_scopes{0};
std::atomic<int> g_four_lane_scopes{0};

// SNP_VECTOR_LANES=4 keeps the 4-lane forms where the 8-lane ones would run.
bool eight_lanes_allowed() {
    static const bool allowed = [] {
        const char* v = std::getenv("SNP_VECTOR_LANES");
        return !(v && std::strcmp(v, "4") == 0);
    }();
    return allowed;
}
}  // namespace

scalar_math_scope::scalar_math_scope() { g_scalar_scopes.fetch_add(1); }
scalar_math_scope::~scalar_math_scope() { g_scalar_scopes.fetch_sub(1); }
four_lane_math_scope::four_lane_math_scope() { g_four_lane_scopes.fetch_add(1); }
four_lane_math_scope::~four_lane_math_scope() { g_four_lane_scopes.fetch_sub(1); }

bool default_float_environment() {
#if defined(__x86_64__) || defined(__i386__)
    // SSE arithmetic obeys MXCSR alone: rounding control (bits 13-14),
    // flush-to-zero (15) and denormals-are-zero (6) all clear.
    return (_mm_getcsr() & 0xe040u) == 0;
#else
    return std::fegetround() == FE_TONEAREST;
#endif
}

math_path active_math_path() {
    if (!default_float_environment()) return math_path::plain;
    if (vector_math_status() != vector_math_state::on ||
        g_scalar_scopes.load(std::memory_order_relaxed) != 0)
        return math_path::scalar;
    if (lanes8_available() && eight_lanes_allowed() &&
        g_four_lane_scopes.load(std::memory_order_relaxed) == 0)
        return math_path::lanes8;
    return math_path::lanes4;
}

int vector_math_lanes() {
    switch (active_math_path()) {
        case math_path::lanes8: return 8;
        case math_path::lanes4: return 4;
        default: return 0;
    }
}

const char* vector_math_state_name(vector_math_state s) {
    switch (s) {
        case vector_math_state::on: return "on";
        case vector_math_state::forced_off: return "forced off";
        case vector_math_state::no_cpu_support: return "no AVX2+FMA";
        case vector_math_state::foreign_exp_log: return "exp/log not the math library's";
        case vector_math_state::unknown_variant: return "unknown library variant";
    }
    return "?";
}

void exp_n_scalar(const double* x, double* y, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) y[i] = std::exp(x[i]);
}
void log_n_scalar(const double* x, double* y, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) y[i] = std::log(x[i]);
}
void log_exp_plus_one_n_scalar(const double* x, double* y, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) y[i] = std::log(std::exp(x[i]) + 1.0);
}
void logsum_xy_n_scalar(const double* a, const double* b, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = logsum_xy(a[i], b[i]);
}
void logsum_xc_n_scalar(const double* a, double c, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = logsum_xy(a[i], c);
}

namespace {

void logsum_xy_n_plain(const double* a, const double* b, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = logsum_xy_plain(a[i], b[i]);
}
void logsum_xc_n_plain(const double* a, double c, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = logsum_xy_plain(a[i], c);
}

constexpr math_kernels kScalarKernels = {exp_n_scalar, log_n_scalar, log_exp_plus_one_n_scalar,
                                         logsum_xy_n_scalar, logsum_xc_n_scalar};
constexpr math_kernels kPlainKernels = {exp_n_scalar, log_n_scalar, log_exp_plus_one_n_scalar,
                                        logsum_xy_n_plain, logsum_xc_n_plain};

}  // namespace

const math_kernels& math_kernels_for(math_path path) {
    switch (path) {
        // Never a vector table where the guard has not passed, nor the
        // 8-lane one on a CPU without AVX-512.
        case math_path::lanes8:
            if (lanes8_available()) return detail::kLanes8Kernels;
            [[fallthrough]];
        case math_path::lanes4:
            return vector_math_status() == vector_math_state::on ? detail::kLanes4Kernels : kScalarKernels;
        case math_path::plain: return kPlainKernels;
        case math_path::scalar: break;
    }
    return kScalarKernels;
}

void exp_n(const double* x, double* y, std::size_t n) {
    math_kernels_for(active_math_path()).exp_n(x, y, n);
}
void log_n(const double* x, double* y, std::size_t n) {
    math_kernels_for(active_math_path()).log_n(x, y, n);
}
void log_exp_plus_one_n(const double* x, double* y, std::size_t n) {
    math_kernels_for(active_math_path()).log_exp_plus_one_n(x, y, n);
}
void logsum_xy_n(const double* a, const double* b, double* out, std::size_t n) {
    math_kernels_for(active_math_path()).logsum_xy_n(a, b, out, n);
}
void logsum_xc_n(const double* a, double c, double* out, std::size_t n) {
    math_kernels_for(active_math_path()).logsum_xc_n(a, c, out, n);
}

}  // namespace snp
