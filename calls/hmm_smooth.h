// [post, logZ, alpha, beta] = hmm_smooth(Em, St, Ev, n, T, isLog):
// forward-backward in the natural-log domain. Each output is created only
// when the outputs asked for reach it.
#pragma once

#include "calls/hmm_inputs.h"
#include "hmm/forward_backward.h"

namespace snp::calls {

struct hmm_smooth {
    static constexpr const char* name = "hmm_smooth";
    static constexpr const auto& failures = kHmmFailures;

    template <class View>
    static void run(View& v) {
        const hmm_args h = read_hmm_args(v, 4);
        const int nout = v.outputs();
        // With no output requested every result would be thrown away.
        if (nout < 1) return;
        // The tables asked for are the kernel's own tables: no copies.
        double* post = v.create_doubles(0, h.n, h.T);
        double* log_z = nout >= 2 ? v.create_doubles(1, 1, 1) : nullptr;
        double* alpha = nout >= 3 ? v.create_doubles(2, h.n, h.T) : nullptr;
        double* beta = nout >= 4 ? v.create_doubles(3, h.n, h.T) : nullptr;
        double z = 0.0;
        v.compute([&] { z = forward_backward(h, post, alpha, beta); });
        if (log_z) *log_z = z;
    }
};

}  // namespace snp::calls
