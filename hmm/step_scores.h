// The step scores of one step for the fast passes. Each entry equals
// transitionScore bit for bit: the K event logs of the step are taken once
// instead of once per pair, and the sum over k keeps its order.
//
// The passes read the scores of a block of states that their vectors run
// along: the target states of the forward pass and Viterbi, the source
// states of the backward pass. Either way entry (i, k) of a block, for
// state first + i of the block and fold index k, sits at [i + k*ld], so
// that lanes load consecutive doubles.
//
// Where an n x n table is no larger than the n x T table it stands beside,
// the whole table is held, in the order of the pass that reads it. It
// depends on the step only through the K event values, so a step whose
// values have the same bits as those of the table in hand (a homogeneous
// chain: every step) keeps the table as it is. Otherwise the passes form
// the scores of up to kScoreBlock states at a time into O(n) scratch, so
// that the scratch stays O(n + K) beside the two n x T tables.
#pragma once

#include <cstdint>

#include "core/heap_block.h"
#include "hmm/hmm_args.h"

namespace snp {

// States whose scores are formed together without a table.
constexpr int32_t kScoreBlock = 16;

// by_target: block entry (i, k) is S(k, first + i) (forward, Viterbi).
// by_source: block entry (i, k) is S(first + i, k) (backward); the table
// then has St's own layout, S(a, b) at a + b*n.
enum class score_order { by_target, by_source };

// Scratch of one pass: O(n * min(n, table_limit) + K) doubles in all.
struct hmm_workspace {
    heap_array<double> event_logs;      // K
    heap_array<double> scores;          // table: n x n; else kScoreBlock x n
    bool has_table = true;
    score_order order = score_order::by_source;  // of the table in hand
    heap_array<double> column;          // n
    heap_array<double> next_column;     // n
    heap_array<uint64_t> table_events;  // K: bits of the event values of the table
    bool table_valid = false;
};

// With the whole table.
hmm_workspace make_workspace(int32_t n, int32_t K);
// With the table only where n <= table_limit (an n x n table no larger
// than an n x table_limit one).
hmm_workspace make_workspace(int32_t n, int32_t K, int32_t table_limit);

// Work units of one step of a pass (an n x n fold and n emissions), for
// the interrupt pacer.
inline int64_t step_work(int32_t n) { return int64_t{n} * n + n + 1; }

// Makes step t's scores available in the given order: with a table,
// the n x n entries (by_source: S(a, b) at ws.scores[a + b*n]; by_target:
// at [b + a*n]); without, the K event logs of step t.
void fill_step_scores(const hmm_args& h, int32_t t, hmm_workspace& ws,
                      score_order order = score_order::by_source);

// Step t's whole table (n x n doubles) into scores, in the given order, as
// fill_step_scores forms it, with K doubles of scratch at event_logs.
void fill_step_table(const hmm_args& h, int32_t t, score_order order, double* event_logs, double* scores);

// After fill_step_scores: the block of states first .. first + w - 1 (w <=
// kScoreBlock), entry (i, k) at [i + k * *ld] for i < w, k < n.
const double* score_block(const hmm_args& h, hmm_workspace& ws, int32_t first, int32_t w, int64_t* ld);

}  // namespace snp
