// The warning probe (warn_probe.h) as an Octave-native module.
#include "octave/entry.h"
#include "tests/probe/warn_probe.h"

#include <octave/defun-dld.h>

#pragma GCC visibility push(default)
DEFUN_DLD(warn_probe, args, nargout, "warn_probe(TEXT): warns with TEXT, returns 42 (a test probe)") {
    return snp::octave_host::run_call<snp::probe::warn_probe>(args, nargout);
}
#pragma GCC visibility pop
