// The step scores of one step, all n x n at once, for the fast passes.
// Each entry equals transitionScore bit for bit: the K event logs of the
// step are taken once instead of once per pair, and the sum over k keeps
// its order. The table depends on the step only through the K event
// values, so a step whose values have the same bits as those of the table
// in hand (a homogeneous chain: every step) keeps the table as it is.
#pragma once

#include <cstdint>

#include "core/heap_block.h"
#include "hmm/hmm_args.h"

namespace snp {

// Scratch of the passes, O(n*n) doubles in all.
struct hmm_workspace {
    heap_array<double> event_logs;   // K
    heap_array<double> scores;       // n x n, S(a, b) at a + b*n
    heap_array<double> column;       // n
    heap_array<double> next_column;  // n
    heap_array<uint64_t> table_events;  // K: bits of the event values of the table
    bool table_valid = false;
};

hmm_workspace make_workspace(int32_t n, int32_t K);

// Work units of one step of a pass (an n x n fold and n emissions), for
// the interrupt pacer.
inline int64_t step_work(int32_t n) { return int64_t{n} * n + n + 1; }

// ws.scores[a + b*n] = transitionScore(h, t, a, b) for every pair (a, b).
void fill_step_scores(const hmm_args& h, int32_t t, hmm_workspace& ws);

}  // namespace snp
