// libut of the stand-in MATLAB: the interrupt query and its reset, which
// MATLAB keeps outside the documented API, over the stand-in host's
// pending interrupt (libmx here).
#include "mex/stand_in/harness.h"

extern "C" bool utIsInterruptPending(void) { return stand_in_interrupt_pending(); }

// MATLAB's own call to set or clear a pending Ctrl-C; the stand-in records
// a clear so that tests can see a module acknowledge the interrupt.
extern "C" bool utSetInterruptPending(bool pending) { return stand_in::set_interrupt_pending(pending); }
