%TEXT_TO_BITS  Read a 0/1 text matrix file into a bit-packed uint8 matrix.
%   [PACKED, R, C] = TEXT_TO_BITS(FILE) reads a text file of one matrix row
%   per line (values separated by blanks or tabs; lines starting with # are
%   comments) and returns the R x C table packed eight values per byte:
%   PACKED is R x (floor((C-1)/8)+1) uint8, value (r, c) in bit mod(c-1, 8)
%   (least significant first) of PACKED(r, floor((c-1)/8)+1). A value sets
%   its bit when it reads as the integer 1 (1, 01, +1, 1.7); anything else
%   leaves it clear. Exactly three outputs are required.
%
%   Errors (message, identifier):
%     "only support one parameters"       text_to_bits:wrongInputCount
%     "must be three output variables"    text_to_bits:wrongOutputCount
%     "empty row"                         text_to_bits:emptyRow
%     "different number of columns"       text_to_bits:raggedRows
%
%   Example:
%     [P, R, C] = text_to_bits('genotypes01.txt');
%     bits_slice(P, 1:R, 1:C)      % the whole table as 0/1 uint8
%
%   See also BITS_SLICE, TEXT_SLICE.
