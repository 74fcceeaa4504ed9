// Ctrl-C during a call: the kernels poll a process-wide probe a few times a
// second while the GIL is released.
#pragma once

#include <pybind11/pybind11.h>

namespace snp::python {

// Installs the probe; called once when the extension is imported.
void install_interrupt_probe();

// Called when a kernel raised failure::interrupted: re-raises the exception a
// Python SIGINT handler of the user's raised instead of KeyboardInterrupt
// (error_already_set), and otherwise returns.
void rethrow_handler_exception();

}  // namespace snp::python
