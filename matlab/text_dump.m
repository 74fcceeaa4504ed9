%TEXT_DUMP  Write a numeric matrix as a text matrix file with a number format.
%   TEXT_DUMP(M, FILE, FMT) writes the rows of the double matrix M to FILE,
%   one line per row, every value printed with the C format FMT and nothing
%   in between but what FMT prints; every line ends in a newline. An N-d M
%   is written as size(M,1) lines of numel(M)/size(M,1) values. The exact
%   format ' %d' is taken as ' %.0f' (whole numbers).
%
%   Errors (message, identifier):
%     "only supports three parameters"   text_dump:wrongInputCount
%
%   Example:
%     text_dump([1 2; 3 4], 'm.txt', ' %d')     % lines " 1 2" and " 3 4"
%     text_dump(rand(3), 'r.txt', '%.17g ')     % values that read back exactly
%
%   See also TEXT_SLICE, TEXT_TO_BITS, DLMWRITE.
