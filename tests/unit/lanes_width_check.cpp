// On the CPU it runs on: the 8-lane forms against the 4-lane and the scalar
// forms, bit for bit, on a fixed battery (tests/lanes_battery.h): exp, log,
// log(exp(d) + 1), the log-sum on pairs and against constants, and the pass
// folds; then whole smoothing and decoding calls on the path this process
// takes against the same calls at four lanes and scalar. Small enough for an emulated CPU. Prints "<k> mismatches"; exit
// status 0 when there are none, 1 when there are, 77 when the 8-lane forms
// cannot run here (then it checks the 8-lane sequence over 4-lane halves
// instead and says so in its last line). Argument: the random inputs per
// function (default 20000).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/vector_math.h"
#include "hmm/forward_backward.h"
#include "hmm/hmm_args.h"
#include "hmm/pass_steps.h"
#include "hmm/viterbi.h"
#include "tests/emulated/lanes8_emulated.h"
#include "tests/lanes_battery.h"

namespace {

struct width {
    const char* name;
    const snp::math_kernels* math;
    const snp::pass_kernels* pass;
};

uint64_t check(const width& w, std::size_t random) {
    lanes_battery::tally t = lanes_battery::compare_arrays(*w.math, 1, random, 0x5eed);
    const lanes_battery::tally p =
        lanes_battery::compare_pass_blocks(*w.pass, snp::pass_kernels_for(snp::math_path::scalar), 40, 0x5eed);
    std::printf("%-16s arrays %8llu compared, %llu mismatches; pass folds %8llu compared, %llu mismatches\n",
                w.name, static_cast<unsigned long long>(t.compared), static_cast<unsigned long long>(t.mismatches),
                static_cast<unsigned long long>(p.compared), static_cast<unsigned long long>(p.mismatches));
    if (t.mismatches) std::printf("  first: %s\n", t.first.c_str());
    if (p.mismatches) std::printf("  first: %s\n", p.first.c_str());
    return t.mismatches + p.mismatches;
}

struct call_result {
    std::vector<double> post, alpha, beta, path;
    double logZ = 0, score = 0;
    bool operator==(const call_result& o) const {
        auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
        };
        return same(post, o.post) && same(alpha, o.alpha) && same(beta, o.beta) && same(path, o.path) &&
               std::memcmp(&logZ, &o.logZ, sizeof logZ) == 0 && std::memcmp(&score, &o.score, sizeof score) == 0;
    }
};

call_result whole_calls(const snp::hmm_args& h) {
    call_result r;
    const std::size_t cells = std::size_t(h.n) * std::size_t(h.T);
    r.post.assign(cells, 0.0), r.alpha.assign(cells, 0.0), r.beta.assign(cells, 0.0);
    r.path.assign(std::size_t(h.T), 0.0);
    r.logZ = snp::forward_backward(h, r.post.data(), r.alpha.data(), r.beta.data());
    snp::viterbi_decode(h, r.path.data(), &r.score);
    return r;
}

// hmm_smooth's and hmm_decode's kernels on small models, some with NaN,
// -Inf and zero probabilities: the path in force against four lanes and
// scalar, whole results bit for bit.
uint64_t check_whole_calls() {
    std::mt19937_64 g(23);
    std::uniform_real_distribution<double> p(0.02, 1.0);
    const double weights[] = {0, 1, 2, -1, 0.5, 1, 1};
    const double odd[] = {0.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 1e-300};
    uint64_t bad = 0, calls = 0;
    for (int n : {1, 3, 4, 7, 8, 9, 13, 16, 17, 24, 33, 40})
        for (int kind = 0; kind < 2; ++kind) {
            const int T = 12, K = 2;
            std::vector<double> em(std::size_t(n) * T), st(std::size_t(n) * K * n), ev(std::size_t(T - 1) * K);
            for (double& x : em) x = kind && g() % 16 == 0 ? odd[g() % 4] : p(g);
            for (double& x : st) x = weights[g() % 7];
            for (double& x : ev) x = kind && g() % 16 == 0 ? odd[g() % 4] : p(g);
            const snp::hmm_args h{em.data(), st.data(), ev.data(), K, n, T, 0};
            const call_result here = whole_calls(h);
            call_result four, scalar;
            {
                snp::four_lane_math_scope keep_four;
                four = whole_calls(h);
            }
            {
                snp::scalar_math_scope off;
                scalar = whole_calls(h);
            }
            calls += 2;
            if (!(here == four)) ++bad, std::printf("  whole call n %d kind %d: differs from 4 lanes\n", n, kind);
            if (!(here == scalar)) ++bad, std::printf("  whole call n %d kind %d: differs from scalar\n", n, kind);
        }
    std::printf("%-16s whole smoothing and decoding calls %llu compared, %llu mismatches\n", "path in force",
                static_cast<unsigned long long>(calls), static_cast<unsigned long long>(bad));
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t random = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20000;
    const snp::vector_math_state state = snp::vector_math_status();
    std::printf("vector exp/log: %s; 8 lanes %s; now %d lanes\n", snp::vector_math_state_name(state),
                snp::lanes8_available() ? "available" : "not available", snp::vector_math_lanes());
    if (state != snp::vector_math_state::on) {
        std::printf("vector forms off (%s): nothing to compare\n", snp::vector_math_state_name(state));
        return 77;
    }
    uint64_t bad = 0;
    bad += check({"4 lanes", &snp::math_kernels_for(snp::math_path::lanes4),
                  &snp::pass_kernels_for(snp::math_path::lanes4)}, random);
    bad += check({"8 lanes emulated", &lanes8_emulated::math_kernels(), &lanes8_emulated::pass_kernels()}, random);
    const bool native = snp::lanes8_available();
    if (native)
        bad += check({"8 lanes", &snp::math_kernels_for(snp::math_path::lanes8),
                      &snp::pass_kernels_for(snp::math_path::lanes8)}, random);
    bad += check_whole_calls();
    std::printf("%llu mismatches\n", static_cast<unsigned long long>(bad));
    if (bad) return 1;
    if (!native) {
        std::printf("8-lane path not active: this CPU or OS lacks AVX-512F/DQ/VL (the 4-lane and emulated 8-lane forms matched)\n");
        return 77;
    }
    return 0;
}
