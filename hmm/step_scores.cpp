#include "hmm/step_scores.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/log_domain.h"
#include "hmm/hmm_terms.h"

namespace snp {

namespace {

heap_array<double> doubles(int32_t count) {
    return heap_array<double>(static_cast<double*>(heap_alloc(count, sizeof(double))));
}

// One entry as fill_step_scores forms it, from the K event logs.
inline double step_score(const hmm_args& h, const double* event_logs, int32_t a, int32_t b) {
    const ptrdiff_t n = h.n, nn = n * n;
    const double* w = h.structure + a + b * n;
    double s = 0.0;
    for (int32_t k = 0; k < h.K; ++k) {
        const double wk = w[k * nn];
        const double with = add_in_order(wk * event_logs[k], s);
        s = wk > 0 ? with : s;
    }
    return s;
}

}  // namespace

hmm_workspace make_workspace(int32_t n, int32_t K) { return make_workspace(n, K, n); }

hmm_workspace make_workspace(int32_t n, int32_t K, int32_t table_limit) {
    hmm_workspace ws;
    ws.event_logs = doubles(K);
    ws.has_table = n <= table_limit;
    ws.scores = doubles(checked_count(int64_t{n} * (ws.has_table ? n : std::min(n, kScoreBlock))));
    ws.column = doubles(n);
    ws.next_column = doubles(n);
    ws.table_events.reset(static_cast<uint64_t*>(heap_alloc(K, sizeof(uint64_t))));
    ws.table_valid = false;
    return ws;
}

void fill_step_scores(const hmm_args& h, int32_t t, hmm_workspace& ws, score_order order) {
    if (!ws.has_table) {
        ws.order = order;
        for (int32_t k = 0; k < h.K; ++k)
            ws.event_logs[static_cast<std::size_t>(k)] = log_form(h, h.events[t + k * (h.T - 1)]);
        return;
    }
    // Same bits in, same order asked: same logs and same table out.
    bool same = ws.table_valid && ws.order == order;
    uint64_t* table_events = ws.table_events.get();
    for (int32_t k = 0; k < h.K; ++k) {
        uint64_t b;
        std::memcpy(&b, &h.events[t + k * (h.T - 1)], sizeof b);
        same = same && b == table_events[k];
        table_events[k] = b;
    }
    if (same) return;
    ws.table_valid = true;
    ws.order = order;
    fill_step_table(h, t, order, ws.event_logs.get(), ws.scores.get());
}

void fill_step_table(const hmm_args& h, int32_t t, score_order order, double* event_logs, double* scores) {
    const ptrdiff_t n = h.n, nn = n * n;
    for (int32_t k = 0; k < h.K; ++k) event_logs[k] = log_form(h, h.events[t + k * (h.T - 1)]);
    for (ptrdiff_t p = 0; p < nn; ++p) scores[p] = 0.0;
    // The product is formed for every weight but kept only for a positive
    // one; it has no side effect.
    for (int32_t k = 0; k < h.K; ++k) {
        const double* w = h.structure + k * nn;  // St(a, k*n + b) at k*n*n + a + b*n
        const double l = event_logs[k];
        if (order == score_order::by_source) {
            for (ptrdiff_t p = 0; p < nn; ++p) {
                const double s = scores[p];
                const double with = add_in_order(w[p] * l, s);
                scores[p] = w[p] > 0 ? with : s;
            }
        } else {
            for (ptrdiff_t a = 0; a < n; ++a)
                for (ptrdiff_t b = 0; b < n; ++b) {
                    const double wp = w[a + b * n];
                    const double s = scores[b + a * n];
                    const double with = add_in_order(wp * l, s);
                    scores[b + a * n] = wp > 0 ? with : s;
                }
        }
    }
}

const double* score_block(const hmm_args& h, hmm_workspace& ws, int32_t first, int32_t w, int64_t* ld) {
    if (ws.has_table) {
        *ld = h.n;
        return ws.scores.get() + first;
    }
    double* block = ws.scores.get();
    const double* logs = ws.event_logs.get();
    *ld = w;
    for (int32_t k = 0; k < h.n; ++k)
        for (int32_t i = 0; i < w; ++i)
            block[i + static_cast<ptrdiff_t>(k) * w] = ws.order == score_order::by_source
                                                           ? step_score(h, logs, first + i, k)
                                                           : step_score(h, logs, k, first + i);
    return block;
}

}  // namespace snp
