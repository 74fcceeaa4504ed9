// How each host shows a pending user interrupt (Ctrl-C) to a running module.
// The documented MEX API has no such call: this file is the only place that
// knows each host's own way, and a module works the same without it.
#pragma once

#include "core/interrupt.h"

#if defined(USE_STAND_IN_HOST)
#include "mex/stand_in/stand_in_mex.h"
#elif defined(SNP_HOST_OCTAVE)
#include <csignal>
#include <exception>
#include <utility>
#include <octave/quit.h>
#include <octave/sighandlers.h>
#else
// MATLAB's own (libut), not part of the documented API.
extern "C" bool utIsInterruptPending(void);
#endif

namespace snp::mex {

#if defined(SNP_HOST_OCTAVE)
// What Octave threw while it answered a signal (its exit on SIGTERM, SIGHUP,
// SIGQUIT), held while the module unwinds as if interrupted, then rethrown.
inline std::exception_ptr host_exception;
#endif

inline bool interrupt_pending() {
#if defined(USE_STAND_IN_HOST)
    return stand_in_interrupt_pending();
#elif defined(SNP_HOST_OCTAVE)
    // Octave's handlers flag every signal they catch. Octave sorts them
    // itself, as it would between two statements: a child's exit is reaped,
    // SIGUSR1, SIGALRM and the like are reported and ignored; only Ctrl-C
    // counts as an interrupt.
    if (octave_signal_caught && !host_exception) {
        octave_signal_caught = 0;
        try {
            octave::respond_to_pending_signals();
        } catch (...) {
            host_exception = std::current_exception();
        }
        // Left for Octave to act on once the call has ended.
        if (octave_interrupt_state > 0) octave_signal_caught = 1;
    }
    return octave_interrupt_state > 0 || host_exception;
#else
    return utIsInterruptPending();
#endif
}

// Passes on what Octave threw inside the probe, once nothing of the module
// is left alive; it goes in place of the module's own error.
inline void rethrow_host_exception() {
#if defined(SNP_HOST_OCTAVE)
    if (host_exception) std::rethrow_exception(std::exchange(host_exception, nullptr));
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
