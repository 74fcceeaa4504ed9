#include "hmm/pass_team.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace snp {

namespace {

bool homogeneous(const hmm_args& h) {
    for (int32_t k = 0; k < h.K; ++k) {
        const double* ev = h.events + static_cast<ptrdiff_t>(k) * (h.T - 1);
        for (int32_t t = 1; t + 1 < h.T; ++t)
            if (std::memcmp(&ev[t], &ev[0], sizeof(double)) != 0) return false;
    }
    return true;
}

int32_t states_per_member(int32_t n, int32_t members) {
    const int32_t even = (n + members - 1) / members, grain = even >= 32 ? 8 : 4;
    return (even + grain - 1) / grain * grain;
}

// A member may wait about as long as its own step takes (a fold term
// costs a few nanoseconds, a pause about 25) before it counts as held up.
unsigned spins_for(const hmm_args& h, int32_t members) {
    const int64_t terms = int64_t{h.n} * states_per_member(h.n, std::max(members, 1)) / 4;
    return static_cast<unsigned>(std::min<int64_t>(terms, int64_t{1} << 24));
}

}  // namespace

state_range member_states(int32_t n, int32_t members, int32_t m) {
    const int32_t per = states_per_member(n, members);
    const int32_t lo = std::min(n, m * per), hi = std::min(n, lo + per);
    return {lo, hi};
}

int32_t members_with_states(int32_t n, int32_t members) {
    if (n < 1 || members < 1) return 1;
    const int32_t per = states_per_member(n, members);
    return (n + per - 1) / per;
}

pass_team::pass_team(const hmm_args& h, int32_t m, score_order order, double* room)
    : members(m), barrier(m, spins_for(h, m)), n(h.n) {
    for (int32_t i = 0; i < m; ++i) own.push_back(make_workspace(h.n, h.K, 0));
    if (h.T < 2 || h.n > h.T || !homogeneous(h)) return;
    double* into = room;
    if (!into) {
        table_own.reset(static_cast<double*>(heap_alloc(checked_count(int64_t{h.n} * h.n), sizeof(double))));
        into = table_own.get();
    }
    fill_step_table(h, 0, order, own[0].event_logs.get(), into);
    table = into;
    // Reading the table, no member forms scores of its own.
    for (hmm_workspace& ws : own) ws.scores.reset();
}

bool pass_team::after_step(team_member& me, int32_t done, const std::atomic<bool>& stop) {
    if (me.alone) return !stop.load(std::memory_order_relaxed);
    if (me.m == 0) judge(done);
    if (!barrier.wait(me.m, done, stop)) return false;
    if (alone_from.load(std::memory_order_relaxed) > done) return true;
    if (me.m != 0) return false;
    me.r = {0, n};
    me.alone = true;
    return true;
}

void pass_team::judge(int32_t done) {
    using clock = std::chrono::steady_clock;
    // From the second step on: the threads' start is not the team's pace.
    if (done == 2) {
        since = clock::now();
        waited_before = barrier.waited_ns();
        return;
    }
    if (done < 2 || (done - 2) % 16 != 0) return;
    const double elapsed = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - since).count());
    if (elapsed < 1e6) return;  // too short to tell a trend from a hiccup
    // A member's step takes its work w plus its wait; alone, member 0 takes
    // members * w: faster once the wait passes (members - 1) * w.
    const double wait = static_cast<double>(barrier.waited_ns() - waited_before) / members;
    // Stored before member 0's count of this step is published (the
    // barrier's seq_cst store), so that whoever passes the barrier sees it.
    if (wait > (members - 1) * (elapsed - wait)) alone_from.store(done, std::memory_order_relaxed);
}

}  // namespace snp
