// The one error type of the project. Kernels and modules throw it; only the
// entry point (host/entry.h) turns it into a host error, after every
// destructor has run.
#pragma once

struct Fault {
    const char* reason;   // identifier suffix: "<module>:<reason>"
    const char* message;  // fixed text, shown exactly (static storage)
};

[[noreturn]] inline void fail(const char* reason, const char* message) {
    throw Fault{reason, message};
}

// Allocation failure, wherever it happens.
[[noreturn]] inline void fail_out_of_memory() {
    fail("outOfMemory", "Out of memory");
}
