"""Sums of exponentials kept in the log domain."""
from __future__ import annotations

from typing import Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

from . import _kernels
from ._calls import as_array, check_size, huge, raised_as_kind, refusal, top_level

__all__ = ["lse_combine"]

# The fold's start value, so that an empty or all -inf fold ends finite.
FOLD_START = -np.finfo(np.float64).max


def _fold(x):
    with raised_as_kind():
        return float(_kernels.lse_combine(x)[0, 0])


def _pairs(x, y):
    with raised_as_kind():
        return _kernels.lse_combine(x, y)


def _fold_axis(x, axes):
    # Each slice folded from FOLD_START in index order: the bits of the fold
    # of that slice alone. Many short slices step through the positions of
    # all slices at once (one pairwise step is one step of the fold).
    axes = (axes,) if isinstance(axes, (int, np.integer)) else tuple(axes)
    axes = tuple(a + x.ndim if -x.ndim <= a < 0 else a for a in map(int, axes))
    if any(not 0 <= a < x.ndim for a in axes) or len(set(axes)) != len(axes):
        raise np.AxisError(f"axis {axes} is out of bounds or repeated for an array of "
                           f"dimension {x.ndim}")
    kept = [d for d in range(x.ndim) if d not in axes]
    shape = tuple(x.shape[d] for d in kept)
    moved = np.moveaxis(x, axes, tuple(range(x.ndim - len(axes), x.ndim)))
    slices = int(np.prod(shape, dtype=np.int64))
    length = int(np.prod([x.shape[d] for d in axes], dtype=np.int64))
    table = moved.reshape(slices, length)
    if slices <= length:
        out = np.array([_fold(np.ascontiguousarray(table[s])) for s in range(slices)],
                       dtype=np.float64)
    else:
        table = np.asfortranarray(table)
        out = np.full(slices, FOLD_START)
        for t in range(length):
            out = _pairs(out, table[:, t])[0]
    return out.reshape(shape)


@top_level("lse_combine")
def lse_combine(x: npt.ArrayLike, y: Optional[npt.ArrayLike] = None, *,
                axis: Union[None, int, Sequence[int]] = None) -> Union[float, np.ndarray]:
    """log(sum(exp(x))) without overflow, or log(exp(x) + exp(y)).

    With x alone: the fold of every element of x in C order (axis=None), as
    a float, or of each slice along axis (an int or a tuple of ints), as an
    array of the other axes; each slice gives the bits of its own fold. The
    fold starts at -1.7976931348623157e308, not -inf, so an empty x or one
    of only -inf gives that value.

    With y: element by element, x and y broadcast against each other; a
    float when both are single values.

    >>> lse_combine([-1000, -1001, -1002])
    -999.5923940355557
    >>> lse_combine(np.log([[1., 2.], [3., 4.]]), axis=0)     # log([4, 6])
    array([1.38629436, 1.79175947])
    """
    x = as_array(x)
    if y is None:
        if axis is None:
            if x.ndim > 1:
                check_size(x.size, lambda: _kernels.lse_combine(huge()), "x")
            return _fold(x.reshape(-1))
        return _fold_axis(x, axis)
    if axis is not None:
        raise TypeError("lse_combine: axis applies to the fold of x alone, not with y")
    y = as_array(y)
    if x.dtype.kind not in "biuf" or y.dtype.kind not in "biuf":
        return _pairs(x, y)  # refused with the module's message
    try:
        shape = np.broadcast_shapes(x.shape, y.shape)
    except ValueError:
        raise refusal(lambda: _kernels.lse_combine(np.zeros(2), np.zeros(3)),
                      detail=f"shapes {x.shape} and {y.shape} do not broadcast") from None
    check_size(int(np.prod(shape, dtype=np.int64)), lambda: _kernels.lse_combine(huge()), "the result")
    xb = np.broadcast_to(x, shape).reshape(-1)
    if y.size == 1:
        out = _pairs(xb, y.reshape(1))
    else:
        out = _pairs(xb, np.broadcast_to(y, shape).reshape(-1))
    out = out.reshape(shape)
    return float(out) if out.ndim == 0 else out
