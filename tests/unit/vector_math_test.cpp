// The vector exp/log at every width (the dispatching forms, the 4-lane and
// the 8-lane tables, and the 8-lane sequence over 4-lane halves) against the
// scalar C-library calls, bit for bit, and the guard that decides whether
// they run. The same binary runs once more with SNP_SCALAR_MATH=1 and with
// SNP_VECTOR_LANES=4 (tests/CMakeLists.txt): then every form must take the
// scalar or the 4-lane path and still give the same bits.
#include <gtest/gtest.h>

#include <gnu/libc-version.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define SNP_UNDER_VALGRIND (RUNNING_ON_VALGRIND != 0)
#else
#define SNP_UNDER_VALGRIND false
#endif

#include "core/log_domain.h"
#include "core/vector_math.h"
#include "tests/emulated/lanes8_emulated.h"
#include "tests/unit/bit_compare.h"
#include "tests/vector_math_inputs.h"

namespace {

using bit_compare::bits;
using bit_compare::value_bits;
using snp::logsum_xy;

#if SNP_HAVE_WRITTEN_ORDER
double written(double a, double b) { return bit_compare::logsum_written_order(a, b); }
#else
double written(double a, double b) { return snp::logsum_xy_plain(a, b); }
#endif

// Under valgrind (which checks memory, not arithmetic) a 32nd of the inputs.
std::size_t scaled(std::size_t n) { return SNP_UNDER_VALGRIND ? n / 32 : n; }

const std::size_t kRandomPerFunction = scaled(9'000'000);

// Exact bits, NaN payloads included: NaN lanes take the scalar call.
::testing::AssertionResult identical(const std::vector<double>& in, const std::vector<double>& got,
                                     double (*f)(double)) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        double want = f(in[i]);
        if (bits(got[i]) != bits(want))
            return ::testing::AssertionFailure()
                   << std::hexfloat << "input " << in[i] << " (bits " << std::hex << bits(in[i])
                   << "): got " << std::hexfloat << got[i] << ", scalar call " << want;
    }
    return ::testing::AssertionSuccess();
}

using vm_inputs::function_case;
using vm_inputs::kFunctions;
using vm_inputs::scalar_exp;
using vm_inputs::scalar_log;

bool forced_off_by_environment() {
    const char* v = std::getenv("SNP_SCALAR_MATH");
    return v && *v && std::strcmp(v, "0") != 0;
}

TEST(VectorMath, GuardDecidesOnceAndHonoursTheSwitch) {
    using snp::vector_math_state;
    EXPECT_EQ(snp::detail::probe_vector_math("1"), vector_math_state::forced_off);
    EXPECT_EQ(snp::detail::probe_vector_math("yes"), vector_math_state::forced_off);
    const vector_math_state unset = snp::detail::probe_vector_math(nullptr);
    EXPECT_EQ(snp::detail::probe_vector_math(""), unset);
    EXPECT_EQ(snp::detail::probe_vector_math("0"), unset);
    if (forced_off_by_environment()) {
        EXPECT_EQ(snp::vector_math_status(), vector_math_state::forced_off);
    } else {
        EXPECT_EQ(snp::vector_math_status(), unset);
    }
    // The reference platform of the kernels: where it is, the guard must pass.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
        std::strcmp(gnu_get_libc_version(), "2.36") == 0) {
        EXPECT_EQ(unset, vector_math_state::on) << snp::vector_math_state_name(unset);
    }
    {
        snp::scalar_math_scope scalar;
        EXPECT_FALSE(snp::vector_math_on());
    }
    EXPECT_EQ(snp::vector_math_on(), snp::vector_math_status() == vector_math_state::on);
    // No 4-lane code is reachable where the guard did not pass, not even by
    // asking for its table.
    if (snp::vector_math_status() != vector_math_state::on) {
        EXPECT_EQ(snp::math_kernels_for(snp::math_path::lanes4).exp_n, &snp::exp_n_scalar);
        EXPECT_EQ(snp::math_kernels_for(snp::math_path::lanes4).logsum_xy_n, &snp::logsum_xy_n_scalar);
    } else {
        EXPECT_NE(snp::math_kernels_for(snp::math_path::lanes4).exp_n, &snp::exp_n_scalar);
    }
    // Nor any 8-lane code on a CPU without AVX-512; either width counts as on,
    // and the 4-lane scope (or SNP_VECTOR_LANES=4) keeps four lanes.
    const char* lanes_env = std::getenv("SNP_VECTOR_LANES");
    const bool four_by_env = lanes_env && std::strcmp(lanes_env, "4") == 0;
    if (!snp::lanes8_available()) {
        EXPECT_EQ(snp::math_kernels_for(snp::math_path::lanes8).exp_n,
                  snp::math_kernels_for(snp::math_path::lanes4).exp_n);
        EXPECT_NE(snp::active_math_path(), snp::math_path::lanes8);
    } else {
        EXPECT_NE(snp::math_kernels_for(snp::math_path::lanes8).exp_n,
                  snp::math_kernels_for(snp::math_path::lanes4).exp_n);
        EXPECT_EQ(snp::active_math_path() == snp::math_path::lanes8, !four_by_env);
    }
    EXPECT_EQ(snp::lanes8_available(), snp::lanes8_available() && snp::vector_math_on());
    EXPECT_EQ(snp::vector_math_lanes(), snp::vector_math_on() ? (snp::lanes8_available() && !four_by_env ? 8 : 4) : 0);
    {
        snp::four_lane_math_scope four;
        EXPECT_EQ(snp::vector_math_lanes(), snp::vector_math_on() ? 4 : 0);
        EXPECT_NE(snp::active_math_path(), snp::math_path::lanes8);
        snp::scalar_math_scope scalar;
        EXPECT_EQ(snp::vector_math_lanes(), 0);
    }
    std::printf("vector exp/log: %s, %d lanes\n", snp::vector_math_state_name(snp::vector_math_status()),
                snp::vector_math_lanes());
}

double not_the_library_exp(double x) { return std::exp(x); }
double not_the_library_log(double x) { return std::log(x); }

TEST(VectorMath, GuardRefusesExpOrLogFromElsewhere) {
    using snp::vector_math_state;
    const vector_math_state unset = snp::detail::probe_vector_math(nullptr);
    if (unset == vector_math_state::no_cpu_support) GTEST_SKIP() << "no AVX2+FMA";
    EXPECT_EQ(snp::detail::probe_vector_math(nullptr, not_the_library_exp, nullptr),
              vector_math_state::foreign_exp_log);
    EXPECT_EQ(snp::detail::probe_vector_math(nullptr, nullptr, not_the_library_log),
              vector_math_state::foreign_exp_log);
}

// One width of the element-wise forms; null (and why) where it cannot run.
enum class width { dispatching, lanes4, lanes8, lanes8_emulated };

const snp::math_kernels* kernels_of(width w, std::string* why) {
    const bool on = snp::vector_math_status() == snp::vector_math_state::on;
    switch (w) {
        case width::dispatching: return &vm_inputs::kDispatching;
        case width::lanes4:
            if (on) return &snp::math_kernels_for(snp::math_path::lanes4);
            break;
        case width::lanes8:
            if (snp::lanes8_available()) return &snp::math_kernels_for(snp::math_path::lanes8);
            *why = on ? "no AVX-512F/DQ/VL on this CPU or OS: the 8-lane sequence is checked over 4-lane halves"
                      : "vector forms off";
            return nullptr;
        case width::lanes8_emulated:
            if (on) return &lanes8_emulated::math_kernels();
            break;
    }
    *why = std::string("vector forms off: ") + snp::vector_math_state_name(snp::vector_math_status());
    return nullptr;
}

// The name CTest shows for each width.
void PrintTo(width w, std::ostream* os) {
    switch (w) {
        case width::dispatching: *os << "dispatching"; return;
        case width::lanes4: *os << "lanes4"; return;
        case width::lanes8: *os << "lanes8"; return;
        case width::lanes8_emulated: *os << "lanes8_emulated"; return;
    }
}

class VectorWidth : public ::testing::TestWithParam<width> {
protected:
    void SetUp() override {
        std::string why;
        k_ = kernels_of(GetParam(), &why);
        if (!k_) GTEST_SKIP() << why;
    }
    const snp::math_kernels& k() const { return *k_; }
    const snp::math_kernels* k_ = nullptr;
};

TEST_P(VectorWidth, ChosenInputsGiveTheScalarBits) {
    for (const function_case& f : vm_inputs::functions_of(k())) {
        SCOPED_TRACE(f.name);
        std::vector<double> in = f.chosen(SNP_UNDER_VALGRIND ? 4 : 64);
        std::vector<double> out(in.size());
        f.vector_form(in.data(), out.data(), in.size());
        EXPECT_TRUE(identical(in, out, f.scalar));
        EXPECT_GT(in.size(), 100000u);
    }
}

TEST_P(VectorWidth, RandomInputsGiveTheScalarBits) {
    std::mt19937_64 g(20240601);
    for (const function_case& f : vm_inputs::functions_of(k())) {
        SCOPED_TRACE(f.name);
        std::vector<double> in(1 << 16), out(in.size());
        for (std::size_t done = 0; done < kRandomPerFunction; done += in.size()) {
            for (double& x : in) x = f.random(g);
            f.vector_form(in.data(), out.data(), in.size());
            ASSERT_TRUE(identical(in, out, f.scalar));
        }
    }
}

// Every length 0..19 (every lane remainder of 4 and 8), at every offset
// into the buffer, in place and not; untouched elements stay untouched.
TEST_P(VectorWidth, EveryLengthOffsetAndAliasing) {
    std::mt19937_64 g(5);
    for (const function_case& f : vm_inputs::functions_of(k())) {
        SCOPED_TRACE(f.name);
        for (std::size_t n = 0; n <= 19; ++n)
            for (std::size_t off = 0; off < 8; ++off) {
                std::vector<double> in(28), out(28, -7.25);
                for (double& x : in) x = f.random(g);
                f.vector_form(in.data() + off, out.data() + off, n);
                for (std::size_t i = 0; i < in.size(); ++i) {
                    double want = (i >= off && i < off + n) ? f.scalar(in[i]) : -7.25;
                    ASSERT_EQ(bits(out[i]), bits(want)) << "n " << n << " off " << off << " i " << i;
                }
                std::vector<double> same = in;
                f.vector_form(same.data() + off, same.data() + off, n);
                for (std::size_t i = 0; i < in.size(); ++i) {
                    double want = (i >= off && i < off + n) ? f.scalar(in[i]) : in[i];
                    ASSERT_EQ(bits(same[i]), bits(want));
                }
            }
    }
}

// logsum_xy element-wise: the larger argument chosen without branches must
// give the plain form's bits, in its written order, on ties, NaN (sign and
// payload: which of two NaNs comes out), +-Inf, -realmax, signed zeros and
// differences on both sides of the shortcut.
TEST_P(VectorWidth, LogsumPairsAndConstantMatchTheScalarStep) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    std::vector<double> pool = {0.0, -0.0, inf, -inf, nan, -nan, big, -big, 1.0, -1.0, 5.0, -37.0,
                                37.0, 709.0, -745.0, 1e-300, -1e-300, 0x1p-54, 700.0, -700.0};
    for (double x : bit_compare::distinct_nans()) pool.push_back(x);
    for (double t : {-37.0, -36.7368005696771, -2.7365, -1.0})
        for (int k = -3; k <= 3; ++k) pool.push_back(std::nextafter(t, k < 0 ? -inf : inf) + k * 0x1p-40);
    std::vector<double> a, b;
    for (double x : pool)
        for (double y : pool) a.push_back(x), b.push_back(y);
    std::mt19937_64 g(99);
    std::uniform_real_distribution<double> u(-60.0, 60.0);
    for (std::size_t i = 0; i < scaled(2'000'000); ++i) {
        double x = u(g);
        double y = (g() % 8 == 0) ? x : x + u(g) * (g() % 2 ? 1.0 : 0.01);
        a.push_back(x), b.push_back(y);
    }
    for (std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{7}}) {
        std::size_t n = a.size() - start;
        std::vector<double> out(n);
        k().logsum_xy_n(a.data() + start, b.data() + start, out.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(bits(out[i]), bits(written(a[start + i], b[start + i])))
                << std::hexfloat << a[start + i] << " " << b[start + i];
    }
    for (double c : pool) {
        std::vector<double> out(pool.size()), in_place = pool;
        k().logsum_xc_n(pool.data(), c, out.data(), pool.size());
        k().logsum_xc_n(in_place.data(), c, in_place.data(), pool.size());
        for (std::size_t i = 0; i < pool.size(); ++i) {
            ASSERT_EQ(bits(out[i]), bits(written(pool[i], c))) << pool[i] << " " << c;
            ASSERT_EQ(bits(in_place[i]), bits(out[i]));
        }
    }
    for (std::size_t n = 0; n <= 17; ++n) {  // every remainder, in place on both sides
        std::vector<double> x(a.begin(), a.begin() + n), y(b.begin() + 7, b.begin() + 7 + n);
        std::vector<double> want(n);
        for (std::size_t i = 0; i < n; ++i) want[i] = written(x[i], y[i]);
        std::vector<double> x2 = x, y2 = y;
        k().logsum_xy_n(x2.data(), y.data(), x2.data(), n);
        k().logsum_xy_n(x.data(), y2.data(), y2.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(bits(x2[i]), bits(want[i]));
            ASSERT_EQ(bits(y2[i]), bits(want[i]));
        }
    }
}


INSTANTIATE_TEST_SUITE_P(Widths, VectorWidth,
                         ::testing::Values(width::dispatching, width::lanes4, width::lanes8, width::lanes8_emulated));

// Every path of the log-sum, NaN against NaN above all: the dispatching
// forms (vector where on), each width's table, the two scalar loops, the scalar step, the plain
// step and the one-input fold, over every lane remainder 0..15.
TEST(VectorMath, EveryLogsumPathGivesTheWrittenOrderBits) {
    const std::vector<double> nans = bit_compare::distinct_nans();
    std::vector<double> pool = nans;
    for (double x : {0.0, -0.0, 1.0, -3.5, std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::max()})
        pool.push_back(x);
    std::vector<double> a, b;
    for (double x : pool)
        for (double y : pool) a.push_back(x), b.push_back(y);
    const std::size_t m = a.size();
    std::vector<double> lanes(m), scalar_loop(m), scope_off(m), table(m);
    std::vector<const snp::math_kernels*> tables;
    for (width w : {width::lanes4, width::lanes8, width::lanes8_emulated}) {
        std::string why;
        if (const snp::math_kernels* k = kernels_of(w, &why)) tables.push_back(k);
    }
    for (std::size_t len = 0; len <= 15; ++len)
        for (std::size_t at = 0; at + len <= m; at += 16) {
            for (const snp::math_kernels* k : tables) {
                k->logsum_xy_n(a.data() + at, b.data() + at, table.data() + at, len);
                for (std::size_t i = at; i < at + len; ++i)
                    ASSERT_EQ(bits(table[i]), bits(written(a[i], b[i]))) << std::hex << bits(a[i]) << " " << bits(b[i]);
            }
            snp::logsum_xy_n(a.data() + at, b.data() + at, lanes.data() + at, len);
            snp::logsum_xy_n_scalar(a.data() + at, b.data() + at, scalar_loop.data() + at, len);
            snp::scalar_math_scope off;
            snp::logsum_xy_n(a.data() + at, b.data() + at, scope_off.data() + at, len);
            for (std::size_t i = at; i < at + len; ++i) {
                const uint64_t want = bits(written(a[i], b[i]));
                ASSERT_EQ(bits(lanes[i]), want) << std::hex << bits(a[i]) << " " << bits(b[i]);
                ASSERT_EQ(bits(scalar_loop[i]), want);
                ASSERT_EQ(bits(scope_off[i]), want);
                ASSERT_EQ(bits(logsum_xy(a[i], b[i])), want);
                ASSERT_EQ(bits(snp::logsum_xy_plain(a[i], b[i])), want);
            }
        }
    for (double c : pool) {
        std::vector<double> out(pool.size()), loop(pool.size());
        snp::logsum_xc_n(pool.data(), c, out.data(), pool.size());
        snp::logsum_xc_n_scalar(pool.data(), c, loop.data(), pool.size());
        for (std::size_t i = 0; i < pool.size(); ++i) {
            ASSERT_EQ(bits(out[i]), bits(written(pool[i], c))) << std::hex << bits(pool[i]) << " " << bits(c);
            ASSERT_EQ(bits(loop[i]), bits(out[i]));
        }
    }
    // The fold: each NaN of the pool after a finite start.
    for (double x : nans) {
        const double two[] = {-2.0, x};
        EXPECT_EQ(bits(snp::logsum_array(two, 2)), bits(written(written(snp::kLogSumStart, -2.0), x)));
        const double both[] = {x, nans[2]};
        EXPECT_EQ(bits(snp::logsum_array(both, 2)), bits(written(written(snp::kLogSumStart, x), nans[2])));
    }
}

// Under a rounding mode other than to-nearest (or with subnormals flushed)
// every form takes the plain scalar path: the bits of the written order in
// that mode, whatever the guard decided. The values next to the shortcuts'
// limits are those where a path that kept them would differ.
TEST(VectorMath, OtherRoundingModesTakeThePlainScalarPath) {
    std::vector<double> a = {1e10, 0x1p54, 0.0, -1.0, 5.0, -700.0, 3.0, 0x1p60};
    std::vector<double> b = {1e10 - 20, 0x1p54 - 4, -40.0, -1.0, 5.0 - 1e-9, -745.0, 3.0 - 36.9, 1.0};
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    for (int i = 0; i < 4000; ++i) {
        const double x = u(g);
        a.push_back(x), b.push_back(x + u(g));
    }
    for (double x : bit_compare::distinct_nans()) a.push_back(x), b.push_back(-x);
    const std::size_t m = a.size();
    const int default_mode = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        const bool nearest = mode == FE_TONEAREST;
        EXPECT_EQ(snp::active_math_path() == snp::math_path::plain, !nearest);
        std::vector<double> pairs(m), constant(m), e(m), l(m);
        snp::logsum_xy_n(a.data(), b.data(), pairs.data(), m);
        snp::logsum_xc_n(a.data(), -37.5, constant.data(), m);
        snp::exp_n(b.data(), e.data(), m);
        snp::log_n(a.data(), l.data(), m);
        double fold = snp::kLogSumStart;
        for (std::size_t i = 0; i < m; ++i) {
            ASSERT_EQ(bits(pairs[i]), bits(written(a[i], b[i]))) << std::hexfloat << a[i] << " " << b[i];
            ASSERT_EQ(bits(constant[i]), bits(written(a[i], -37.5))) << a[i];
            ASSERT_EQ(bits(e[i]), bits(std::exp(b[i])));
            ASSERT_EQ(bits(l[i]), bits(std::log(a[i])));
            fold = written(fold, b[i]);
        }
        EXPECT_EQ(bits(snp::logsum_array(b.data(), static_cast<int32_t>(m))), bits(fold));
    }
    std::fesetround(default_mode);
    EXPECT_EQ(snp::active_math_path() == snp::math_path::plain, false);
}

// The scalar forms are the reference whatever the state; in the run with
// the switch on, the dispatching forms are those same loops.
TEST(VectorMath, ScalarFormsAreThePlainCalls) {
    std::vector<double> in = vm_inputs::exp_chosen(4), a(in.size()), b(in.size());
    snp::exp_n_scalar(in.data(), a.data(), in.size());
    EXPECT_TRUE(identical(in, a, scalar_exp));
    snp::log_n_scalar(in.data(), b.data(), in.size());
    EXPECT_TRUE(identical(in, b, scalar_log));
}

}  // namespace
