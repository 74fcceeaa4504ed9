#include "core/interrupt.h"

#include <atomic>

#include "core/failure.h"

namespace snp {

namespace {
// Atomic: a binding may call kernels from several threads at once.
std::atomic<interrupt_probe> installed{nullptr};
}  // namespace

interrupt_probe exchange_interrupt_probe(interrupt_probe probe) {
    return installed.exchange(probe, std::memory_order_acq_rel);
}

void check_interrupt() {
    interrupt_probe probe = installed.load(std::memory_order_acquire);
    if (probe && probe()) raise(failure::interrupted);
}

}  // namespace snp
