// The single error path of every Octave-native module, as mex/entry.h is
// for the MEX form, and with the same texts: Octave's MEX layer shows
// "<module>: <message>" under the identifier "<module>:<reason>", and so
// does this one. A failure is copied out of the try block, the body's
// objects are destroyed by the unwinding, and only then is Octave's error
// raised (an exception of Octave's own, which no catch here may swallow).
// Ctrl-C is seen through the MEX form's Octave probe, on the calling thread
// only, so an interrupted call ends alike in both forms.
#pragma once

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <octave/oct.h>

#include "core/failure.h"
#include "mex/interrupt_probe.h"
#include "octave/oct_view.h"

namespace snp::octave_host {

template <class Call>
octave_value_list run_call(const octave_value_list& args, int nargout) {
    char id[96] = {0};
    char text[256] = {0};
    char where[64] = {0};
    bool failed = false;
    const failure_text* row = nullptr;
    octave_value_list out;
    std::vector<pending_warning> warnings;
    try {
        mex::interrupt_scope watch;
        oct_view view(Call::name, args, nargout);
        Call::run(view);
        out = view.results();
        warnings = view.warnings();
    } catch (const failure_error& f) {
        row = find_failure(Call::failures, f.code);
        std::snprintf(where, sizeof where, "%s", f.where);
        failed = true;
    } catch (const std::bad_alloc&) {
        row = find_failure(Call::failures, failure::out_of_memory);
        failed = true;
    }
    mex::rethrow_host_exception();
    if (!failed) {
        // The text goes in as data, never as a format; a warning made an
        // error ends the call here, and the results go with it.
        for (const pending_warning& w : warnings)
            warning_with_id(w.id.c_str(), "%s: %s", Call::name, w.text.c_str());
        return out;
    }
    out = octave_value_list();
    if (row) {
        std::snprintf(id, sizeof id, "%s:%s", Call::name, row->reason);
        if (where[0]) std::snprintf(text, sizeof text, "%s: %s", row->message, where);
        else std::snprintf(text, sizeof text, "%s", row->message);
    } else {
        std::snprintf(id, sizeof id, "%s:internal", Call::name);
        std::snprintf(text, sizeof text, "%s", "internal error");
    }
    // A trailing newline stays in the format, as the MEX form passes it:
    // Octave then drops it and adds no location.
    size_t len = std::strlen(text);
    if (len > 0 && text[len - 1] == '\n') {
        text[len - 1] = '\0';
        error_with_id(id, "%s: %s\n", Call::name, text);
    }
    error_with_id(id, "%s: %s", Call::name, text);
}

}  // namespace snp::octave_host
