// Where splitting the target states of each HMM step over threads pays:
// the smoothing call with the passes on the calling thread one after the
// other (seq), both at once on one thread each (1), and on m threads each
// (m per pass, 2m threads in all); the decoding call on m threads. Times
// in ms, best of several runs; "plan" is what a call takes with every core
// of this machine idle (members_per_pass, viterbi_members). A machine busy
// with other work shows it here first: the members of a split step wait
// for each other at every step.
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "bench/best_seconds.h"
#include "core/thread_count.h"
#include "hmm/forward_backward.h"
#include "hmm/viterbi.h"
#include "bench/hmm_bench_chain.h"

namespace {

using namespace snp;

volatile double sink;


}  // namespace

int main() {
    const int cores = std::max(1, int(thread_cap()));
    std::printf("HMM steps split over threads (%d cores usable; times in ms)\n", cores);
    const int counts[] = {2, 3, 4, 6, 8};
    std::printf("%5s %6s | %8s %8s", "n", "T", "seq", "1");
    for (int m : counts) std::printf(" %7d", m);
    std::printf(" %5s | %8s", "plan", "vit 1");
    for (int m : counts) std::printf(" %7d", m);
    std::printf(" %5s\n", "plan");
    const int sizes[][2] = {{8, 50000}, {12, 40000}, {16, 20000}, {24, 20000}, {32, 10000},
                            {48, 6000}, {64, 4000}, {128, 1000}, {256, 500}, {1000, 40}};
    std::mt19937_64 rng(11);
    for (const auto& sz : sizes) {
        const int n = sz[0], T = sz[1];
        Chain c = make_chain(n, T, false, rng);
        hmm_args h{c.em.data(), c.st.data(), c.ev.data(), 2, n, T, 0};
        std::vector<double> post(size_t(n) * T), path(static_cast<size_t>(T));
        auto smooth = [&](int per_pass) {
            return 1e3 * best_seconds([&] {
                sink = detail::forward_backward_split(h, post.data(), nullptr, nullptr, per_pass,
                                                      std::max(1, 2 * per_pass));
            });
        };
        auto decode = [&](int members) {
            return 1e3 * best_seconds([&] {
                double score;
                detail::viterbi_decode_threads(h, path.data(), &score, members);
                sink = score;
            });
        };
        std::printf("%5d %6d | %8.2f %8.2f", n, T, smooth(0), smooth(1));
        for (int m : counts) {
            if (2 * m <= cores) std::printf(" %7.2f", smooth(m));
            else std::printf(" %7s", "-");
        }
        std::printf(" %5d | %8.2f", detail::members_per_pass(n, cores), decode(1));
        for (int m : counts) {
            if (m <= cores) std::printf(" %7.2f", decode(m));
            else std::printf(" %7s", "-");
        }
        std::printf(" %5d\n", detail::viterbi_members(n, cores));
    }
    return 0;
}
