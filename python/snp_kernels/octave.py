"""The calls in their Octave form, for code ported from Octave or MATLAB.

Each takes its inputs as the Octave module does, positionally and counted
by the module itself (a wrong count is the module's own refusal, raised as
an ArgumentCountError, a TypeError), with 1-based indices, and returns the
Octave shapes: 2-d float64 arrays in column-major order, a 1 x 1 array for
one value. Where Octave looks at the number of requested outputs, the
keyword ``nargout`` does. File names are read as Octave reads them (a
leading "~" is the home folder). The errors are those of the top level
(snp_kernels.errors), and every result has the bits of the Octave module.
"""
from __future__ import annotations

import os
from typing import Any, Optional, Tuple, Union

import numpy as np

from . import _kernels
from ._calls import raised_as_kind

__all__ = ["lse_combine", "allele_cost", "allele_slope", "hmm_smooth", "hmm_decode",
           "text_slice", "text_to_bits", "bits_slice", "text_dump"]

Result = Union[None, np.ndarray, Tuple[np.ndarray, ...]]


def _file_at(args, k):
    return args[k] if len(args) > k else None


def lse_combine(*args: Any) -> Optional[np.ndarray]:
    with raised_as_kind():
        return _kernels.lse_combine(*args)


def allele_cost(*args: Any) -> np.ndarray:
    with raised_as_kind():
        return _kernels.allele_cost(*args)


def allele_slope(*args: Any, nargout: int = 2) -> Result:
    with raised_as_kind():
        return _kernels.allele_slope(*args, nargout=nargout)


def _hmm(kernel, args, logflag, nargout):
    if logflag is not None:
        args = args + (logflag,)
    with raised_as_kind():
        return kernel(*args, nargout=nargout)


def hmm_smooth(*args: Any, logflag: Any = None, nargout: int = 4) -> Result:
    return _hmm(_kernels.hmm_smooth, args, logflag, nargout)


def hmm_decode(*args: Any, logflag: Any = None, nargout: int = 2) -> Result:
    return _hmm(_kernels.hmm_decode, args, logflag, nargout)


def text_slice(*args: Any) -> np.ndarray:
    with raised_as_kind(_file_at(args, 0), opened_as=_expanded(_file_at(args, 0))):
        return _kernels.text_slice(*args)


def text_to_bits(*args: Any) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
    with raised_as_kind(_file_at(args, 0), opened_as=_expanded(_file_at(args, 0))):
        return _kernels.text_to_bits(*args)


def bits_slice(*args: Any) -> np.ndarray:
    with raised_as_kind():
        return _kernels.bits_slice(*args)


def text_dump(*args: Any) -> None:
    with raised_as_kind(_file_at(args, 1), opened_as=_expanded(_file_at(args, 1)), write=True):
        return _kernels.text_dump(*args)


def _expanded(name):
    # The module reads "~" as the home folder, as os.path.expanduser does.
    try:
        return os.path.expanduser(os.fspath(name))
    except TypeError:
        return None


for _f in (lse_combine, allele_cost, allele_slope, hmm_smooth, hmm_decode, text_slice,
           text_to_bits, bits_slice, text_dump):
    _f.__doc__ = getattr(_kernels, _f.__name__).__doc__
del _f
