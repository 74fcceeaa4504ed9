#include "hmm/step_scores.h"

#include <cstring>

namespace snp {

namespace {

heap_array<double> doubles(int32_t count) {
    return heap_array<double>(static_cast<double*>(heap_alloc(count, sizeof(double))));
}

}  // namespace

hmm_workspace make_workspace(int32_t n, int32_t K) {
    hmm_workspace ws;
    ws.event_logs = doubles(K);
    ws.scores = doubles(checked_count(int64_t{n} * n));
    ws.column = doubles(n);
    ws.next_column = doubles(n);
    ws.table_events.reset(static_cast<uint64_t*>(heap_alloc(K, sizeof(uint64_t))));
    ws.table_valid = false;
    return ws;
}

void fill_step_scores(const hmm_args& h, int32_t t, hmm_workspace& ws) {
    const int32_t n = h.n, nn = n * n;
    // Same bits in, same logs and same table out.
    bool same = ws.table_valid;
    uint64_t* table_events = ws.table_events.get();
    for (int32_t k = 0; k < h.K; ++k) {
        uint64_t b;
        std::memcpy(&b, &h.events[t + k * (h.T - 1)], sizeof b);
        same = same && b == table_events[k];
        table_events[k] = b;
    }
    if (same) return;
    ws.table_valid = true;
    double* event_logs = ws.event_logs.get();
    double* scores = ws.scores.get();
    for (int32_t k = 0; k < h.K; ++k) event_logs[k] = log_form(h, h.events[t + k * (h.T - 1)]);
    for (int32_t p = 0; p < nn; ++p) scores[p] = 0.0;
    // Block k of St, read in place, has the layout of the score table:
    // St(a, k*n + b) sits at k*n*n + a + b*n.
    for (int32_t k = 0; k < h.K; ++k) {
        const double* w = h.structure + k * nn;
        const double l = event_logs[k];
        for (int32_t p = 0; p < nn; ++p) {
            const double s = scores[p];
            // The product is formed for every weight but kept only for a
            // positive one; it has no side effect.
            const double with = w[p] * l + s;
            scores[p] = w[p] > 0 ? with : s;
        }
    }
}

}  // namespace snp
