// One battery for comparing a width of the vector forms with the scalar
// forms bit for bit: the element-wise exp/log/log-sum on chosen inputs
// (special values, NaNs of distinct payloads, thresholds), random ones and
// random bit patterns, cut into pieces of every length 0..16 so that every
// lane remainder occurs; and the pass folds on random blocks of every width
// 1..40 with infinities, -realmax and NaNs among the scores. No test
// framework: the standalone width check, the unit tests and the long check
// all use it. Returns the count of mismatches and the first one, described.
#pragma once

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "hmm/pass_steps.h"
#include "tests/vector_math_inputs.h"
#include "tests/written_order.h"

namespace lanes_battery {

struct tally {
    uint64_t compared = 0;
    uint64_t mismatches = 0;
    std::string first;  // the first mismatch
    void add(bool same, const char* what, double got, double want, double x, double y = 0) {
        ++compared;
        if (same) return;
        if (mismatches++ == 0) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "%s(%a, %a): %a [%016" PRIx64 "], reference %a [%016" PRIx64 "]",
                          what, x, y, got, vm_inputs::to_bits(got), want, vm_inputs::to_bits(want));
            first = buf;
        }
    }
    void merge(const tally& t) {
        if (!mismatches && t.mismatches) first = t.first;
        compared += t.compared;
        mismatches += t.mismatches;
    }
};

inline bool same_bits(double a, double b) { return vm_inputs::to_bits(a) == vm_inputs::to_bits(b); }

// f over in, in pieces of 1, 2, ..., 16, 1, 2, ... elements (and the empty
// piece between them), then as one call.
template <class F>
void in_pieces(std::size_t n, F f) {
    std::size_t at = 0;
    for (std::size_t len = 1; at < n; len = len % 16 + 1) {
        const std::size_t m = len < n - at ? len : n - at;
        f(at, std::size_t{0});
        f(at, m);
        at += m;
    }
}

// Each element-wise form of `k` against the scalar calls: chosen inputs
// (thresholds `dense` ulps wide), `random` random inputs per function.
inline tally compare_arrays(const snp::math_kernels& k, int dense, std::size_t random, uint64_t seed) {
    tally t;
    std::mt19937_64 g(seed);
    using form = void (*)(const double*, double*, std::size_t);
    struct one {
        const char* name;
        form f;
        double (*scalar)(double);
        std::vector<double> (*chosen)(int);
        double (*draw)(std::mt19937_64&);
    };
    const one forms[] = {
        {"exp", k.exp_n, vm_inputs::scalar_exp, vm_inputs::exp_chosen, vm_inputs::random_exp_input},
        {"log", k.log_n, vm_inputs::scalar_log, vm_inputs::log_chosen, vm_inputs::random_log_input},
        {"log(exp(d) + 1)", k.log_exp_plus_one_n, vm_inputs::scalar_log_exp_plus_one,
         vm_inputs::log_exp_plus_one_chosen, vm_inputs::random_log_exp_plus_one_input},
    };
    for (const one& f : forms) {
        std::vector<double> in = f.chosen(dense);
        for (std::size_t i = 0; i < random; ++i) in.push_back(i % 4 == 3 ? vm_inputs::from_bits(g()) : f.draw(g));
        std::vector<double> out(in.size(), 0.0), same = in;
        in_pieces(in.size(), [&](std::size_t at, std::size_t m) { f.f(in.data() + at, out.data() + at, m); });
        f.f(same.data(), same.data(), same.size());  // in place, one call
        for (std::size_t i = 0; i < in.size(); ++i) {
            const double want = f.scalar(in[i]);
            t.add(same_bits(out[i], want), f.name, out[i], want, in[i]);
            t.add(same_bits(same[i], want), f.name, same[i], want, in[i]);
        }
    }
    // The log-sum on pairs: any bit pattern, a special value or NaN, or two
    // values within 40 of each other; and against constants.
    std::vector<double> specials = vm_inputs::special_values();
    for (double x : written_order::distinct_nans()) specials.push_back(x);
    for (double x : {-37.0, -36.7368005696771, -2.7365, 709.0, -745.0, 1e300, -1e300}) specials.push_back(x);
    auto value = [&](double other) {
        switch (g() % 3) {
            case 0: return vm_inputs::from_bits(g());
            case 1: return specials[g() % specials.size()];
            default: {
                std::uniform_real_distribution<double> d(-40.0, 40.0);
                return std::isfinite(other) ? other + d(g) : d(g) * 1e3;
            }
        }
    };
    std::vector<double> a, b;
    for (double x : specials)
        for (double y : specials) a.push_back(x), b.push_back(y);
    for (std::size_t i = 0; i < random; ++i) {
        a.push_back(value(0.0));
        b.push_back(value(a.back()));
    }
    std::vector<double> out(a.size(), 0.0);
    in_pieces(a.size(), [&](std::size_t at, std::size_t m) { k.logsum_xy_n(a.data() + at, b.data() + at, out.data() + at, m); });
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double want = written_order::logsum_written_order(a[i], b[i]);
        t.add(same_bits(out[i], want), "logsum_xy", out[i], want, a[i], b[i]);
    }
    for (double c : specials) {
        std::vector<double> o(specials.size()), self = specials;
        k.logsum_xc_n(specials.data(), c, o.data(), o.size());
        k.logsum_xc_n(self.data(), c, self.data(), self.size());
        for (std::size_t i = 0; i < o.size(); ++i) {
            const double want = written_order::logsum_written_order(specials[i], c);
            t.add(same_bits(o[i], want), "logsum_xc", o[i], want, specials[i], c);
            t.add(same_bits(self[i], want), "logsum_xc", self[i], want, specials[i], c);
        }
    }
    return t;
}

// A score, log-probability or emission log: mostly ordinary, sometimes far
// apart, -Inf, -realmax, +Inf, or a NaN of its own payload.
inline double pass_value(std::mt19937_64& g, int adversarial) {
    std::uniform_real_distribution<double> u(-6.0, 0.0), wide(-800.0, 5.0);
    if (!adversarial || g() % 8) return g() % 3 ? u(g) : wide(g);
    const std::vector<double> nans = written_order::distinct_nans();
    switch (g() % 5) {
        case 0: return -std::numeric_limits<double>::infinity();
        case 1: return -std::numeric_limits<double>::max();
        case 2: return std::numeric_limits<double>::infinity();
        case 3: return nans[g() % nans.size()];
        default: return 0.0;
    }
}

// The four folds of `k` against those of `ref` on blocks of w states out
// of n (w = 1..n), the scores at [i + k*ld] with ld > w.
inline tally compare_pass_blocks(const snp::pass_kernels& k, const snp::pass_kernels& ref, int max_n,
                                 uint64_t seed) {
    tally t;
    std::mt19937_64 g(seed);
    for (int n = 1; n <= max_n; ++n)
        for (int pass = 0; pass < 4; ++pass) {
            // every width w = n, and as many random ones below it
            const int adversarial = pass % 2;
            const int w = pass < 2 ? n : 1 + static_cast<int>(g() % static_cast<uint64_t>(n));
            const int64_t ld = w + static_cast<int64_t>(g() % 3);
            std::vector<double> scores(static_cast<std::size_t>(ld * n)), prev(n), logs(n), after(n);
            for (double& x : scores) x = pass_value(g, adversarial);
            for (double& x : prev) x = pass_value(g, adversarial);
            for (double& x : logs) x = pass_value(g, adversarial);
            for (double& x : after) x = pass_value(g, adversarial);
            // the outputs one past the block must stay as they are
            std::vector<double> got(w + 1, -7.25), want(w + 1, -7.25);
            k.forward_block(scores.data(), ld, prev.data(), n, w, logs.data(), got.data());
            ref.forward_block(scores.data(), ld, prev.data(), n, w, logs.data(), want.data());
            for (int i = 0; i <= w; ++i) t.add(same_bits(got[i], want[i]), "forward_block", got[i], want[i], n, i);
            got.assign(w + 1, -7.25), want.assign(w + 1, -7.25);
            k.backward_block(scores.data(), ld, logs.data(), after.data(), n, w, got.data());
            ref.backward_block(scores.data(), ld, logs.data(), after.data(), n, w, want.data());
            for (int i = 0; i <= w; ++i) t.add(same_bits(got[i], want[i]), "backward_block", got[i], want[i], n, i);
            got.assign(w + 1, -7.25), want.assign(w + 1, -7.25);
            std::vector<int32_t> from(w + 1, -3), from_ref(w + 1, -3);
            const bool nan = k.viterbi_block(scores.data(), ld, prev.data(), n, w, logs.data(), got.data(), from.data());
            const bool nan_ref =
                ref.viterbi_block(scores.data(), ld, prev.data(), n, w, logs.data(), want.data(), from_ref.data());
            for (int i = 0; i <= w; ++i) {
                t.add(same_bits(got[i], want[i]), "viterbi_block", got[i], want[i], n, i);
                t.add(from[i] == from_ref[i], "viterbi_block from", from[i], from_ref[i], n, i);
            }
            t.add(nan == nan_ref, "viterbi_block NaN flag", nan, nan_ref, n, w);
            // posteriors over count = n * (a few) cells, every remainder
            const int count = n + static_cast<int>(g() % 17);
            std::vector<double> al(count), be(count), p(count + 1, -7.25), p_ref(count + 1, -7.25);
            for (double& x : al) x = pass_value(g, adversarial) * 0.5;
            for (double& x : be) x = pass_value(g, adversarial) * 0.5;
            const double logZ = adversarial && g() % 4 == 0 ? pass_value(g, 1) : -3.0 + (g() % 7);
            k.posteriors(al.data(), be.data(), count, logZ, p.data());
            ref.posteriors(al.data(), be.data(), count, logZ, p_ref.data());
            for (int i = 0; i <= count; ++i) t.add(same_bits(p[i], p_ref[i]), "posteriors", p[i], p_ref[i], count, i);
        }
    return t;
}

}  // namespace lanes_battery
