// The step scores of one step for the fast passes. Each entry equals
// transitionScore bit for bit: the K event logs of the step are taken once
// instead of once per pair, and the sum over k keeps its order.
//
// Where an n x n table is no larger than one n x T table (n <= T), the
// whole table is held. It depends on the step only through the K event
// values, so a step whose values have the same bits as those of the table
// in hand (a homogeneous chain: every step) keeps the table as it is.
// Otherwise the passes form the scores of up to kScoreBlock states at a
// time into O(n) scratch, so that the scratch stays O(n + K) beside the
// two n x T tables.
#pragma once

#include <cstdint>

#include "core/heap_block.h"
#include "hmm/hmm_args.h"

namespace snp {

// States whose scores are formed together without a table.
constexpr int32_t kScoreBlock = 16;

// Scratch of the passes: O(min(n, T) * n + K) doubles in all.
struct hmm_workspace {
    heap_array<double> event_logs;   // K
    heap_array<double> scores;       // table: n x n, S(a, b) at a + b*n; else kScoreBlock x n
    bool has_table = true;
    heap_array<double> column;       // n
    heap_array<double> next_column;  // n
    heap_array<uint64_t> table_events;  // K: bits of the event values of the table
    bool table_valid = false;
};

// With the whole table.
hmm_workspace make_workspace(int32_t n, int32_t K);
// With the table only where it is no larger than one n x T table.
hmm_workspace make_workspace(int32_t n, int32_t K, int32_t T);

// Work units of one step of a pass (an n x n fold and n emissions), for
// the interrupt pacer.
inline int64_t step_work(int32_t n) { return int64_t{n} * n + n + 1; }

// Makes step t's scores available: with a table, ws.scores[a + b*n] =
// transitionScore(h, t, a, b) for every pair (a, b); without, the K event
// logs of step t.
void fill_step_scores(const hmm_args& h, int32_t t, hmm_workspace& ws);

// After fill_step_scores: S(a, b0 + j) at [a + j*n] for a < n, j < w
// (w <= kScoreBlock).
const double* score_columns(const hmm_args& h, hmm_workspace& ws, int32_t b0, int32_t w);
// After fill_step_scores: S(a0 + i, b) at [i + b*ld] for i < w, b < n.
const double* score_rows(const hmm_args& h, hmm_workspace& ws, int32_t a0, int32_t w, int64_t* ld);

}  // namespace snp
