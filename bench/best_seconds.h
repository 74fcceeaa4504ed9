// Best wall time of repeated runs: at least three, until min_total seconds
// have passed, at most fifty-one.
#pragma once

#include <algorithm>
#include <chrono>

template <class F>
double best_seconds(F&& f, double min_total = 0.4) {
    using clock_type = std::chrono::steady_clock;
    double best = 1e300, total = 0;
    for (int rep = 0; rep < 3 || total < min_total; ++rep) {
        auto t0 = clock_type::now();
        f();
        double s = std::chrono::duration<double>(clock_type::now() - t0).count();
        best = std::min(best, s);
        total += s;
        if (rep >= 50) break;
    }
    return best;
}
