// The single error path of every module. The body runs inside a try block;
// a Fault (or bad_alloc) is copied into local buffers, the body's objects are
// destroyed by the unwinding, and only then is the host's error function
// called, outside every try block: the host may unwind by longjmp, and
// Octave's own errors are C++ exceptions that must pass through untouched.
#pragma once

#include <cstdio>
#include <cstring>
#include <new>

#include "host/mex_api.h"

namespace host {

template <class Body>
void run_entry(const char* module, Body&& body) {
    char id[96] = {0};
    char text[256] = {0};
    bool failed = false;
    try {
        body();
    } catch (const Fault& f) {
        std::snprintf(id, sizeof id, "%s:%s", module, f.reason);
        std::snprintf(text, sizeof text, "%s", f.message);
        failed = true;
    } catch (const std::bad_alloc&) {
        std::snprintf(id, sizeof id, "%s:outOfMemory", module);
        std::snprintf(text, sizeof text, "%s", "Out of memory");
        failed = true;
    }
    if (!failed) return;
    // The message goes in as data. A trailing newline is kept in the format
    // so that each host treats it as it treats a literal message.
    size_t len = std::strlen(text);
    if (len > 0 && text[len - 1] == '\n') {
        text[len - 1] = '\0';
        mexErrMsgIdAndTxt(id, "%s\n", text);
    } else {
        mexErrMsgIdAndTxt(id, "%s", text);
    }
}

}  // namespace host
