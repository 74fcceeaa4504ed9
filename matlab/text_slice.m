%TEXT_SLICE  Chosen rows and columns of a numeric text matrix file, in one forward pass.
%   M = TEXT_SLICE(FILE, ROWS, COLS) reads lines ROWS (1-based line
%   numbers) and values COLS (1-based value numbers within a line) of the
%   text file FILE and returns them as a numel(ROWS) x numel(COLS) double
%   matrix. Values are separated by blanks or tabs; every physical line is a
%   row (there are no comment lines here). Each value is read as C's strtod
%   reads it: a token with no number in front gives 0.
%
%   ROWS and COLS are real double arrays of any shape, read in storage
%   order, non-decreasing, truncated toward zero. Reading stops after the
%   last wanted row, so later lines are never read.
%
%   Errors (message, identifier):
%     "only supports two parameters"       text_slice:wrongInputCount
%     "Index is not in increasing order"   text_slice:notIncreasing
%     "row index out of range"             text_slice:rowIndexOutOfRange
%     "column index out of range"          text_slice:columnIndexOutOfRange
%
%   Example:
%     text_dump(magic(4), 'm.txt', ' %d');
%     text_slice('m.txt', [2 4], [1 3])    % rows 2 and 4, columns 1 and 3
%
%   See also TEXT_TO_BITS, TEXT_DUMP, DLMREAD.
