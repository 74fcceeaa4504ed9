%BITS_SLICE  Chosen rows and columns of a bit-packed matrix, as 0/1 bytes.
%   V = BITS_SLICE(PACKED, ROWS, COLS) returns the numel(ROWS) x
%   numel(COLS) uint8 matrix of 0/1 values at the given rows and columns of
%   a packed matrix made by TEXT_TO_BITS. Indices are 1-based real doubles
%   of any shape, in any order, with repeats; non-integers are truncated.
%   Column indices are bounded by 8*size(PACKED, 2): the unused bits of the
%   last byte column read as 0.
%
%   Errors (message, identifier):
%     "only support 3 parameters"   bits_slice:wrongInputCount
%     "Index out of range"          bits_slice:indexOutOfRange
%
%   Example:
%     P = uint8([13 1]);            % the row 1 0 1 1 0 0 0 0 1
%     bits_slice(P, 1, 1:9)         % 1 0 1 1 0 0 0 0 1
%
%   See also TEXT_TO_BITS.
