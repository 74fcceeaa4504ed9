// On the CPU it runs on: the 8-lane forms against the 4-lane and the scalar
// forms, bit for bit, on a fixed battery (tests/lanes_battery.h): exp, log,
// log(exp(d) + 1), the log-sum on pairs and against constants, and the pass
// folds. Small enough for an emulated CPU. Prints "<k> mismatches"; exit
// status 0 when there are none, 1 when there are, 77 when the 8-lane forms
// cannot run here (then it checks the 8-lane sequence over 4-lane halves
// instead and says so in its last line). Argument: the random inputs per
// function (default 20000).
#include <cstdio>
#include <cstdlib>

#include "core/vector_math.h"
#include "hmm/pass_steps.h"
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
    std::printf("%llu mismatches\n", static_cast<unsigned long long>(bad));
    if (bad) return 1;
    if (!native) {
        std::printf("8-lane path not active: this CPU or OS lacks AVX-512F/DQ/VL (the 4-lane and emulated 8-lane forms matched)\n");
        return 77;
    }
    return 0;
}
