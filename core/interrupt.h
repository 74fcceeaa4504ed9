// Long loops look for a pending user interrupt a few times per second. How
// it is seen is the host's business: the host adapter installs a probe for
// the length of a call; with none installed (tests, bindings without one)
// nothing is ever pending.
#pragma once

#include <cstdint>

namespace snp {

using interrupt_probe = bool (*)();

// Installs probe (null: none) and returns the one it replaces.
interrupt_probe exchange_interrupt_probe(interrupt_probe probe);

// Raises failure::interrupted when the installed probe says so.
void check_interrupt();

// Calls check_interrupt once per `every` units of work: cheap enough for
// inner loops, often enough that a call ends within a fraction of a second.
class interrupt_pacer {
public:
    explicit interrupt_pacer(int64_t every = int64_t{1} << 22) : every_(every), left_(every) {}
    void add(int64_t work) {
        left_ -= work;
        if (left_ <= 0) {
            left_ = every_;
            check_interrupt();
        }
    }

private:
    int64_t every_;
    int64_t left_;
};

}  // namespace snp
