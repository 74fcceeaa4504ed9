"""Shared helpers of the Python suite."""
import os
import pathlib

import numpy as np
import pytest

REPO = pathlib.Path(os.environ.get("SNP_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))


def same_bits(a, b):
    """True when a and b have the same shape, dtype and bytes (NaNs, -0 included)."""
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes(order="F") == b.tobytes(order="F")


def outcome(call):
    """What a call gave: ('ok', results) or ('error', class, identifier, message)."""
    try:
        return ("ok", call())
    except Exception as e:  # noqa: BLE001 - every outcome is compared
        return ("error", type(e).__name__, getattr(e, "identifier", None), str(e))


def same_outcome(a, b):
    if a[0] != b[0]:
        return False
    if a[0] == "error":
        return a == b
    x, y = a[1], b[1]
    if isinstance(x, tuple) or isinstance(y, tuple):
        return (isinstance(x, tuple) and isinstance(y, tuple) and len(x) == len(y)
                and all(same_bits(p, q) for p, q in zip(x, y)))
    if x is None or y is None:
        return x is None and y is None
    return same_bits(x, y)


@pytest.fixture
def repo():
    return REPO
