"""The calls in their Octave form, for code ported from Octave or MATLAB.

Each takes its inputs as the Octave module does, positionally and counted
by the module itself (a wrong count is the module's own refusal, raised as
an ArgumentCountError, a TypeError), with 1-based indices, and returns the
Octave shapes: 2-d float64 arrays in column-major order, a 1 x 1 array for
one value. Where Octave looks at the number of requested outputs, the
keyword ``nargout`` does; the HMM calls also take their sixth input as the
keyword ``logflag``. File names are read as Octave reads them (a leading
"~" is the home folder). The errors are those of the top level
(snp_kernels.errors), and every result has the bits of the Octave module.
"""
from __future__ import annotations

import functools
from typing import Any

from . import _kernels

# One call per module of the registry: the extension's own.
__all__ = list(_kernels.CALLS)
globals().update({name: getattr(_kernels, name) for name in __all__})


def _with_logflag(kernel):
    @functools.wraps(kernel)
    def call(*args: Any, logflag: Any = None, **keywords: Any):
        if logflag is not None:
            args = args + (logflag,)
        return kernel(*args, **keywords)
    return call


hmm_smooth = _with_logflag(_kernels.hmm_smooth)
hmm_decode = _with_logflag(_kernels.hmm_decode)
