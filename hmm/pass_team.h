// A pass (or the Viterbi recursion) whose steps are shared out among
// threads: each member folds a consecutive range of the target states of
// every step, the members meeting after each step. Each state's fold is
// the same whichever member and range hold it, so the split changes no bit.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/heap_block.h"
#include "core/step_barrier.h"
#include "hmm/hmm_args.h"
#include "hmm/step_scores.h"

namespace snp {

// The states lo .. hi-1 of one step (all of them unless the step is split
// over threads).
struct state_range {
    int32_t lo, hi;
};

// The states of member m of `members`: consecutive ranges of whole vectors
// (of 8 where that leaves the members near even, else of 4), the last one
// shorter or empty.
state_range member_states(int32_t n, int32_t members, int32_t m);

// Of `members` asked for, those that get states (at least 1).
int32_t members_with_states(int32_t n, int32_t members);

// The scores of states first .. first + w - 1: from table, a whole step
// table in the pass's order, where one is given, else from ws.
inline const double* scores_of(const hmm_args& h, const double* table, hmm_workspace& ws, int32_t first,
                               int32_t w, int64_t* ld) {
    if (table) {
        *ld = h.n;
        return table + first;
    }
    return score_block(h, ws, first, w, ld);
}

// One member's own view of its team: its states, and whether it has been
// left to run the steps alone.
struct team_member {
    int32_t m;
    state_range r;
    bool alone = false;
};

// The shared state of one team of `members` threads.
struct pass_team {
    int32_t members;
    step_barrier barrier;
    // The first step that member 0 runs alone (INT32_MAX: none).
    std::atomic<int32_t> alone_from{INT32_MAX};
    // Each member's scratch, O(n + K): its logs, and without the table the
    // scores of a block of its states.
    std::vector<hmm_workspace> own;
    heap_array<double> table_own;
    const double* table = nullptr;   // the step table of every step, read only

    // A homogeneous chain (every step's event values the same bits) has one
    // step table for all steps, filled here and read by every member, where
    // it is no larger than an n x T table; it goes into room (n x n doubles)
    // where that is given, else into a block of its own.
    pass_team(const hmm_args& h, int32_t m, score_order order, double* room);

    team_member member(int32_t m) const { return {m, member_states(n, members, m), members < 2}; }

    // After a member's step (done: the steps it has finished): waits for
    // the others; false when the member is to stop (stop raised, or the
    // team goes on with member 0 alone). A team whose members wait more
    // than a thread alone would take (the machine has no core free for
    // one of them) hands every state to member 0 from the next step on,
    // and the others leave.
    bool after_step(team_member& me, int32_t done, const std::atomic<bool>& stop);

private:
    void judge(int32_t done);  // member 0's, before it publishes step done

    int32_t n;
    std::chrono::steady_clock::time_point since;
    int64_t waited_before = 0;
};

}  // namespace snp
