// The single error path of every module. The body runs inside a try block;
// a failure (or bad_alloc) is copied into local buffers, the body's objects
// are destroyed by the unwinding, and only then is the host's error function
// called, outside every try block: the host may unwind by longjmp, and
// Octave's own errors are C++ exceptions that must pass through untouched
// (one thrown while Octave answered a signal in the interrupt probe is held
// until the body has unwound, and rethrown here).
// Warnings wait in plain buffers in the same way and are shown once the
// call has succeeded.
#pragma once

#include <cstdio>
#include <cstring>
#include <new>

#include "core/failure.h"
#include "mex/interrupt_probe.h"
#include "mex/mex_api.h"
#include "mex/mex_view.h"

namespace snp::mex {

template <std::size_t N, class Body>
void run_entry(const char* module, const failure_text (&table)[N], Body&& body) {
    char id[96] = {0};
    char text[256] = {0};
    bool failed = false;
    char where[64] = {0};
    const failure_text* row = nullptr;
    pending_warnings warnings;
    try {
        interrupt_scope watch;
        body(&warnings);
    } catch (const failure_error& f) {
        row = find_failure(table, f.code);
        std::snprintf(where, sizeof where, "%s", f.where);
        failed = true;
    } catch (const std::bad_alloc&) {
        row = find_failure(table, failure::out_of_memory);
        failed = true;
    }
    rethrow_host_exception();
    if (!failed) {
        // The text goes in as data, never as a format.
        for (int k = 0; k < warnings.count; ++k)
            mexWarnMsgIdAndTxt(warnings.id[k], "%s", warnings.text[k]);
        return;
    }
    if (row) {
        std::snprintf(id, sizeof id, "%s:%s", module, row->reason);
        if (where[0]) std::snprintf(text, sizeof text, "%s: %s", row->message, where);
        else std::snprintf(text, sizeof text, "%s", row->message);
    } else {
        // A code the module's table lacks is a bug of ours; still end cleanly.
        std::snprintf(id, sizeof id, "%s:internal", module);
        std::snprintf(text, sizeof text, "%s", "internal error");
    }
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

// A module's entry point: its contract run over the MEX view.
template <class Call>
void run_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    run_entry(Call::name, Call::failures, [&](pending_warnings* warnings) {
        mex_view view(Call::name, nlhs, plhs, nrhs, prhs, warnings);
        Call::run(view);
    });
}

}  // namespace snp::mex
