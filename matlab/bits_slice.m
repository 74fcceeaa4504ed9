%BITS_SLICE  Chosen rows and columns of a bit-packed matrix, as 0/1 bytes.
%
%   V = BITS_SLICE(PACKED, ROWS, COLS) returns the numel(ROWS) x
%   numel(COLS) uint8 matrix of 0/1 values at the given rows and columns of
%   a packed matrix made by TEXT_TO_BITS: value (r, c) is bit mod(c-1, 8)
%   (least significant first) of PACKED(r, floor((c-1)/8) + 1).
%
%   PACKED: real uint8 matrix, P x Q. ROWS, COLS: real double arrays of any
%   shape, read in column-major order, 1-based, in any order and with
%   repeats; non-integers are truncated (2.9 means 2). Rows run from 1 to
%   P, columns from 1 to 8*Q: the unused bits of the last byte column read
%   as 0. All indices are checked (rows first) before the result is made.
%
%   Errors (message, identifier):
%     "only support 3 parameters"                bits_slice:wrongInputCount
%     "Packed matrix is not a real uint8 array"  bits_slice:notUint8
%     "Index is not a real double array"         bits_slice:notRealDouble
%     "Index out of range"                       bits_slice:indexOutOfRange
%         below 1, above P or 8*Q, NaN or Inf
%     "Input has 2^31 or more rows, columns or indices"
%                                                bits_slice:tooLarge
%     "Result has 2^31 or more elements"         bits_slice:tooLarge
%         numel(ROWS)*numel(COLS) of 2^31 or more
%
%   Example:
%     P = uint8([13 1; 2 0]);       % rows 1 0 1 1 0 0 0 0 1 and 0 1 0 ... 0
%     disp(bits_slice(P, 1, 1:9))
%     disp(bits_slice(P, [2 1 2], [2 9]))
%   prints:
%     1  0  1  1  0  0  0  0  1
%     1  0
%     0  1
%     1  0
%
%   See also TEXT_TO_BITS.

%!test
%! P = uint8 ([13 1; 2 0]);
%! assert (bits_slice (P, 1, 1:9), uint8 ([1 0 1 1 0 0 0 0 1]));
%! assert (bits_slice (P, [2 1 2], [2 9]), uint8 ([1 0; 0 1; 1 0]));
%!error <Index out of range> bits_slice (uint8 (13), 1, 17)
%!demo
%! % The bits of two packed rows, least significant bit first.
%! P = uint8 ([13 1; 2 0])
%! bits_slice (P, 1:2, 1:9)
%! bits_slice (P, [2 1 2], [2 9])
