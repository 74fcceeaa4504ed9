#include "python/src/interrupt.h"

#include <pthread.h>

#include <atomic>

#include "core/interrupt.h"

namespace py = pybind11;

namespace snp::python {

namespace {

// Python runs signal handlers in the main thread only, so only a call made
// there can be interrupted; other threads' calls never take the GIL here.
std::atomic<unsigned long> main_thread{0};

// In a child of fork() the forking thread is the only one, and Python makes
// it the main thread: from then on its calls are the ones to interrupt.
void forked_child() {
    main_thread.store(PyThread_get_thread_ident(), std::memory_order_relaxed);
}

// The exception a user's SIGINT handler raised, other than KeyboardInterrupt,
// kept for the thread's call to raise.
thread_local PyObject* handler_exception[3] = {nullptr, nullptr, nullptr};

bool python_interrupt_pending() {
    if (PyThread_get_thread_ident() != main_thread.load(std::memory_order_relaxed)) return false;
    // Python's C handler only marks the signal; its Python handler (the
    // default raises KeyboardInterrupt, the user's may do anything) runs
    // here, as it would between two bytecodes.
    PyGILState_STATE state = PyGILState_Ensure();
    bool pending = false;
    if (PyErr_CheckSignals() != 0) {
        pending = true;
        if (PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) {
            PyErr_Clear();  // raised as the module's Interrupted (a KeyboardInterrupt)
        } else {
            PyErr_Fetch(&handler_exception[0], &handler_exception[1], &handler_exception[2]);
        }
    }
    PyGILState_Release(state);
    return pending;
}

}  // namespace

void install_interrupt_probe() {
    main_thread = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    pthread_atfork(nullptr, nullptr, &forked_child);
    exchange_interrupt_probe(&python_interrupt_pending);
}

void rethrow_handler_exception() {
    if (!handler_exception[0]) return;
    PyErr_Restore(handler_exception[0], handler_exception[1], handler_exception[2]);
    handler_exception[0] = handler_exception[1] = handler_exception[2] = nullptr;
    throw py::error_already_set();
}

}  // namespace snp::python
