// [path, score] = hmm_decode(Em, St, Ev, n, T, isLog): the Viterbi path,
// 0-based states as doubles, and its log score. Each output is created
// only when the outputs asked for reach it.
#pragma once

#include "calls/hmm_inputs.h"
#include "hmm/viterbi.h"

namespace snp::calls {

struct hmm_decode {
    static constexpr const char* name = "hmm_decode";
    static constexpr const auto& failures = kHmmFailures;

    template <class View>
    static void run(View& v) {
        const hmm_args h = read_hmm_args(v, 2);
        const int nout = v.outputs();
        // With no output requested every result would be thrown away.
        if (nout < 1) return;
        double* path = v.create_doubles(0, 1, h.T);
        double score = 0.0;
        v.compute([&] { viterbi_decode(h, path, &score); });
        if (nout >= 2) *v.create_doubles(1, 1, 1) = score;
    }
};

}  // namespace snp::calls
