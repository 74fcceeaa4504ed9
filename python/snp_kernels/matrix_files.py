"""Numeric text matrix files: chosen rows and columns, 0/1 files packed into
bits, chosen bits of a packed matrix, and the writer."""
from __future__ import annotations

import os
from typing import NamedTuple, Union

import numpy as np
import numpy.typing as npt

from . import _kernels
from ._calls import file_name, huge, positions, raised_as_kind, top_level

__all__ = ["text_slice", "text_to_bits", "bits_slice", "text_dump", "Bits"]

FileName = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Index = Union[int, npt.ArrayLike, range, slice]


class TableSize(NamedTuple):
    """The data rows and the values per data row of a text matrix file."""
    rows: int
    cols: int


class Bits(NamedTuple):
    """packed (rows, ceil(cols/8)) uint8: value (r, c) is bit c % 8 of
    packed[r, c // 8], least significant first; rows, cols: the table's extents."""
    packed: np.ndarray
    rows: int
    cols: int


def _slice_too_large():
    _kernels.text_slice("", huge(), [1])


def _bits_too_large():
    _kernels.bits_slice(np.zeros((1, 1), np.uint8), huge(), [1])


@top_level("text_slice")
def text_slice(file: FileName, rows: Index, cols: Index) -> np.ndarray:
    """The chosen rows (line numbers) and columns (value numbers within the
    line) of a numeric text matrix file, both 0-based, as a
    (len(rows), len(cols)) float64 array, read in one forward pass that
    stops after the last wanted line.

    rows and cols: an integer, integers (list, array), a range, a slice with
    a stop, or a boolean mask (the positions where it is True); each
    non-decreasing, a repeated index repeating its row or column. An empty
    selection gives an empty result without opening the file. Values read
    as C's strtod reads them. file: str, bytes or os.PathLike, as open()
    takes it ("~" is no home folder).

    Octave's form takes 1-based indices and truncates doubles.

    >>> _ = open('m.txt', 'w').write('16 2 3 13\\n5 11 10 8\\n9 7 6 12\\n4 14 15 1\\n')
    >>> text_slice('m.txt', [1, 3], slice(0, 3, 2))
    array([[ 5., 10.],
           [ 4., 15.]])
    """
    path, given = file_name(file)
    r = positions(rows, "text_slice", "rows", too_large=_slice_too_large)
    c = positions(cols, "text_slice", "cols", too_large=_slice_too_large)
    with raised_as_kind(given):
        return _kernels.text_slice(path, r, c)


@top_level("text_to_bits")
def text_to_bits(file: FileName) -> Bits:
    """A 0/1 text matrix file packed eight values per byte: Bits(packed,
    rows, cols). Lines starting with '#' are comments; a value sets its bit
    when it reads as the integer 1. A file without data rows gives a
    (0, 1) matrix and rows = cols = 0.

    >>> _ = open('b.txt', 'w').write('1 0 1 1 0 0 0 0 1\\n0 1 0 0 0 0 0 0 0\\n')
    >>> text_to_bits('b.txt')
    Bits(packed=array([[13,  1],
           [ 2,  0]], dtype=uint8), rows=2, cols=9)
    """
    path, given = file_name(file)
    with raised_as_kind(given):
        packed, rows, cols = _kernels.text_to_bits(path)
    return Bits(packed, int(rows[0, 0]), int(cols[0, 0]))


@top_level("bits_slice")
def bits_slice(packed: npt.ArrayLike, rows: Index, cols: Index) -> np.ndarray:
    """The 0/1 values at the chosen rows and columns (0-based, any order,
    repeats allowed) of a packed matrix from text_to_bits, as a
    (len(rows), len(cols)) uint8 array. packed must be uint8 (never
    converted). A slice is resolved against the packed extents: all rows,
    and 8 * packed.shape[1] columns (give stop=cols to leave out the padding
    bits of the last byte).

    >>> P = np.array([[13, 1]], dtype=np.uint8)      # the row 1 0 1 1 0 0 0 0 1
    >>> bits_slice(P, [0], range(9))
    array([[1, 0, 1, 1, 0, 0, 0, 0, 1]], dtype=uint8)
    """
    # Extents as the module sees them: a 1-d array is one row.
    shape = np.shape(packed)
    n_rows = shape[0] if len(shape) >= 2 else 1
    n_cols = 8 * int(np.prod(shape[1:] if len(shape) >= 2 else shape, dtype=np.int64))
    r = positions(rows, "bits_slice", "rows", extent=n_rows, too_large=_bits_too_large)
    c = positions(cols, "bits_slice", "cols", extent=n_cols, too_large=_bits_too_large)
    with raised_as_kind():
        return _kernels.bits_slice(packed, r, c)


@top_level("text_dump")
def text_dump(M: npt.ArrayLike, file: FileName, fmt: Union[str, bytes]) -> None:
    """Writes the rows of M to file, one line per row, every value printed
    with the number format fmt (literal text, %% and exactly one conversion
    %[flags][width][.precision][l]C with C in f F e E g G a A; ' %d' is
    taken as ' %.0f'). The bytes are those C's printf prints; a failed write
    leaves no partial file. file as open() takes it.

    >>> text_dump([[1, 2], [3, 4]], 'm.txt', ' %d')
    >>> open('m.txt').read()
    ' 1 2\\n 3 4\\n'
    """
    path, given = file_name(file)
    with raised_as_kind(given):
        _kernels.text_dump(M, path, fmt)


if hasattr(_kernels, "text_size"):
    __all__ += ["text_size", "TableSize"]

    @top_level("text_size")
    def text_size(file: FileName) -> TableSize:
        """TableSize(rows, cols) of a text matrix file, read once by the
        rules of the two readers: '#' lines are comments, every other line
        a data row of the same number of values. file as open() takes it.
        text_slice(file, range(rows), range(cols)) then reads a file
        without comment lines whole."""
        path, given = file_name(file)
        with raised_as_kind(given):
            rows, cols = _kernels.text_size(path)
        return TableSize(int(rows[0, 0]), int(cols[0, 0]))
