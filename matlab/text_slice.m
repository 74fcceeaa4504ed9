%TEXT_SLICE  Chosen rows and columns of a numeric text matrix file.
%   X = TEXT_SLICE(FILE, ROWS, COLS) reads the text file FILE, one matrix
%   row per line with values separated by blanks or tabs, and returns the
%   numel(ROWS) x numel(COLS) double matrix whose element (k, m) is value
%   number COLS(m) of line number ROWS(k). Lines are numbered from 1 and
%   every physical line counts (empty lines and lines beginning with '#'
%   too); values are numbered from 1 within their line.
%
%   The file is read once from the top and reading stops after the last
%   wanted line, so a slice of the first rows of a huge file is fast, and
%   only wanted values are converted.
%
%   ROWS and COLS: real double arrays of any shape, read in column-major
%   order, non-decreasing (2.9 means 2). A repeated index repeats its row
%   or column. An empty ROWS or COLS gives an empty numel(ROWS) x
%   numel(COLS) matrix without opening the file.
%
%   Values are read as C's strtod reads them in the C locale ('.' is the
%   decimal point; inf, nan and hexadecimal forms are read too); a value
%   with no number in front, such as "NA", reads as 0.
%
%   Errors (message, identifier):
%     "only supports two parameters"        text_slice:wrongInputCount
%         not exactly three inputs
%     "file name is not a character array"  text_slice:fileNameNotChar
%     "file name contains a NUL character"  text_slice:fileNameNul
%     "Index is not a real double array"    text_slice:notRealDouble
%     "Index is not in increasing order"    text_slice:notIncreasing
%     "cannot open file"                    text_slice:cannotOpen
%         missing, unreadable, or not a regular file (a folder, a FIFO,
%         a device such as /dev/null)
%     "row index out of range"              text_slice:rowIndexOutOfRange
%         a row index beyond the last line, or below 1 (found at the end
%         of the file)
%     "column index out of range"           text_slice:columnIndexOutOfRange
%         a column index beyond the values of a chosen line, or below 1
%     "line too long"                       text_slice:lineTooLong
%         a line read of 2^30 bytes or more
%     "cannot read file"                    text_slice:readError
%     "result has 2^31 or more elements"    text_slice:tooLarge
%
%   Example:
%     f = [tempname() '.txt'];
%     fid = fopen(f, 'w'); fprintf(fid, '%d %d %d %d\n', magic(4)'); fclose(fid);
%     text_slice(f, [2 4], [1 3])      % [5 10; 4 15]
%     delete(f);
%
%   See also TEXT_TO_BITS, TEXT_DUMP, DLMREAD.
