// How each host shows a pending user interrupt (Ctrl-C) to a running module.
// The documented MEX API has no such call: this file is the only place that
// knows each host's own way, and a module works the same without it.
#pragma once

#include "core/interrupt.h"

#if defined(USE_STAND_IN_HOST)
#include "mex/stand_in/stand_in_mex.h"
#elif defined(SNP_HOST_OCTAVE)
#include <csignal>
#include <octave/quit.h>
#else
// MATLAB's own (libut), not part of the documented API.
extern "C" bool utIsInterruptPending(void);
#endif

namespace snp::mex {

inline bool interrupt_pending() {
#if defined(USE_STAND_IN_HOST)
    return stand_in_interrupt_pending();
#elif defined(SNP_HOST_OCTAVE)
    // Octave's handler marks the signal; it becomes an interrupt only when
    // Octave next looks, after the module has returned.
    return octave_interrupt_state > 0 || octave_signal_caught != 0;
#else
    return utIsInterruptPending();
#endif
}

// The host's probe installed for the length of one call.
struct interrupt_scope {
    interrupt_probe previous;
    interrupt_scope() : previous(exchange_interrupt_probe(&interrupt_pending)) {}
    ~interrupt_scope() { exchange_interrupt_probe(previous); }
    interrupt_scope(const interrupt_scope&) = delete;
    interrupt_scope& operator=(const interrupt_scope&) = delete;
};

}  // namespace snp::mex
