// The long identity check of the vector exp/log against the scalar calls,
// at both widths: 4 lanes, and 8 lanes (the AVX-512 forms where this CPU
// runs them, else the same sequence over two 4-lane halves): every chosen
// input (thresholds with 2^16 ulps dense either side) and, per function, N
// random inputs over the ranges that matter (default 2^31, first argument
// to change it), on all cores; then the element-wise log-sum on N pairs
// (random bit patterns, special values and NaNs of distinct payloads, and
// pairs as close as a fold meets them) against the plain form in its
// written order. Prints the counts and the first mismatches; exit status 1
// on any mismatch or when the vector forms are not in force (then there is
// nothing to check).
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/vector_math.h"
#include "tests/emulated/lanes8_emulated.h"
#include "tests/vector_math_inputs.h"
#include "tests/written_order.h"

namespace {

using vm_inputs::function_case;

std::mutex print_lock;

uint64_t compare(const function_case& f, const double* in, double* out, std::size_t n) {
    f.vector_form(in, out, n);
    uint64_t bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double want = f.scalar(in[i]);
        if (vm_inputs::to_bits(out[i]) != vm_inputs::to_bits(want)) {
            if (++bad <= 5) {
                std::lock_guard<std::mutex> lock(print_lock);
                std::printf("  MISMATCH %s(%a) [%016" PRIx64 "]: %a, scalar %a\n", f.name, in[i],
                            vm_inputs::to_bits(in[i]), out[i], want);
            }
        }
    }
    return bad;
}

// A pair as the log-sum meets it: any bit pattern, a special value or NaN,
// or two values within 40 of each other (both sides of the shortcuts).
double pair_value(std::mt19937_64& g, const std::vector<double>& specials, double other, int kind) {
    switch (kind) {
        case 0: return vm_inputs::from_bits(g());
        case 1: return specials[g() % specials.size()];
        default: {
            std::uniform_real_distribution<double> d(-40.0, 40.0);
            return std::isfinite(other) ? other + d(g) : d(g) * 1e3;
        }
    }
}

uint64_t check_logsum_pairs(const snp::math_kernels& kernels, uint64_t count, unsigned threads) {
    std::vector<double> specials = vm_inputs::special_values();
    for (double x : written_order::distinct_nans()) specials.push_back(x);
    constexpr std::size_t kBatch = 1 << 14;
    const uint64_t batches = (count + kBatch - 1) / kBatch;
    std::atomic<uint64_t> next{0}, bad{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            std::vector<double> a(kBatch), b(kBatch), out(kBatch);
            for (uint64_t k; (k = next++) < batches;) {
                std::mt19937_64 g(0x2545f4914f6cdd1dull * (k + 1));
                for (std::size_t i = 0; i < kBatch; ++i) {
                    a[i] = pair_value(g, specials, 0.0, static_cast<int>(g() % 3));
                    b[i] = pair_value(g, specials, a[i], static_cast<int>(g() % 3));
                }
                // every lane remainder: the batch in pieces of 1 to 16
                for (std::size_t at = 0; at < kBatch;) {
                    const std::size_t len = std::min<std::size_t>(1 + (at % 16), kBatch - at);
                    kernels.logsum_xy_n(a.data() + at, b.data() + at, out.data() + at, len);
                    at += len;
                }
                for (std::size_t i = 0; i < kBatch; ++i) {
                    const double want = written_order::logsum_written_order(a[i], b[i]);
                    if (vm_inputs::to_bits(out[i]) != vm_inputs::to_bits(want) && ++bad <= 5) {
                        std::lock_guard<std::mutex> lock(print_lock);
                        std::printf("  MISMATCH logsum(%a, %a): %a, written order %a\n", a[i], b[i], out[i],
                                    want);
                    }
                }
            }
        });
    for (auto& th : pool) th.join();
    std::printf("  %-15s pairs  %12" PRIu64 "  mismatches %" PRIu64 "\n", "logsum(a, b)", batches * kBatch,
                bad.load());
    return bad;
}

uint64_t check_width(const char* name, const snp::math_kernels& k, uint64_t per_function, unsigned threads) {
    std::printf("%s\n", name);
    uint64_t total_bad = 0;
    for (const function_case& f : vm_inputs::functions_of(k)) {
        std::vector<double> chosen = f.chosen(1 << 16);
        std::vector<double> out(chosen.size());
        uint64_t bad = compare(f, chosen.data(), out.data(), chosen.size());
        constexpr std::size_t kBatch = 1 << 14;
        const uint64_t batches = (per_function + kBatch - 1) / kBatch;
        std::atomic<uint64_t> next{0}, random_bad{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                std::vector<double> in(kBatch), res(kBatch);
                for (uint64_t b; (b = next++) < batches;) {
                    std::mt19937_64 g(0x9e3779b97f4a7c15ull * (b + 1) ^ std::hash<std::string>{}(f.name));
                    for (double& x : in) x = f.random(g);
                    random_bad += compare(f, in.data(), res.data(), kBatch);
                }
            });
        for (auto& th : pool) th.join();
        bad += random_bad;
        std::printf("  %-15s chosen %9zu  random %12" PRIu64 "  mismatches %" PRIu64 "\n", f.name,
                    chosen.size(), batches * kBatch, bad);
        std::fflush(stdout);
        total_bad += bad;
    }
    return total_bad + check_logsum_pairs(k, per_function, threads);
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t per_function = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : (uint64_t{1} << 31);
    std::printf("vector exp/log: %s\n", snp::vector_math_state_name(snp::vector_math_status()));
    if (!snp::vector_math_on()) return 1;
    unsigned threads = std::thread::hardware_concurrency();
    if (const char* t = std::getenv("CHECK_EXACT_THREADS")) threads = std::atoi(t);
    if (threads == 0) threads = 1;
    uint64_t bad = check_width("4 lanes", snp::math_kernels_for(snp::math_path::lanes4), per_function, threads);
    if (snp::lanes8_available())
        bad += check_width("8 lanes (AVX-512)", snp::math_kernels_for(snp::math_path::lanes8), per_function, threads);
    else
        bad += check_width("8 lanes over 4-lane halves (no AVX-512 here)", lanes8_emulated::math_kernels(),
                           per_function, threads);
    return bad == 0 ? 0 : 1;
}
