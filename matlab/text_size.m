%TEXT_SIZE  Data rows and columns of a text matrix file, in one pass.
%
%   [R, C] = TEXT_SIZE(FILE) reads the text file FILE once, by the rules of
%   the two readers, and returns its number of data rows R and of values
%   per data row C, as doubles. Lines whose first character is '#' are
%   comments, as TEXT_TO_BITS skips them; every other line is a data row,
%   and all must have the same number of values (values are separated by
%   blanks or tabs). A UTF-8 byte-order mark at the start is skipped, a
%   gzip file (gzip, bgzip) is read as the text it decompresses to, and a
%   leading ~ or ~user in FILE expands to that home folder. A file with no
%   data rows gives R = 0 and C = 0.
%
%   For a file without comment lines, TEXT_SLICE(FILE, 1:R, 1:C) reads the
%   whole table. TEXT_SLICE counts every line, comments included: with '#'
%   lines, the line numbers of the data rows are
%     L = find(~strncmp(strsplit(fileread(FILE), "\n"), '#', 1));
%   and TEXT_SLICE(FILE, L(1:R), 1:C) reads them.
%
%   Memory use is one read buffer; the values are counted, not converted.
%
%   Errors (message, identifier):
%     "only one input: the file name"       text_size:wrongInputCount
%     "at most two outputs: rows and columns"
%                                           text_size:tooManyOutputs
%     "file name is not a character array"  text_size:fileNameNotChar
%     "file name contains a NUL character"  text_size:fileNameNul
%     "cannot open file"                    text_size:cannotOpen
%         missing, unreadable, or not a regular file (a folder, a FIFO,
%         a device such as /dev/null)
%     "empty row"                           text_size:emptyRow
%         an empty line, or one of only blanks and tabs
%     "different number of columns"         text_size:differentColumns
%     "line too long"                       text_size:lineTooLong
%         a line of 2^30 bytes or more
%     "line contains a NUL byte: not a text matrix file"
%                                           text_size:nulInLine
%     "cannot read file"                    text_size:readError
%     "gzip stream is corrupt or truncated" text_size:badGzip
%     "file has 2^31 or more data rows"     text_size:tooLarge
%
%   Example:
%     f = [tempname() '.txt'];
%     fid = fopen(f, 'w'); fprintf(fid, '%d %d %d\n', magic(3)'); fclose(fid);
%     [R, C] = text_size(f);
%     fprintf('R = %d, C = %d\n', R, C)
%     fprintf('%g %g %g\n', text_slice(f, 1:R, 1:C).')
%     delete(f);
%   prints:
%     R = 3, C = 3
%     8 1 6
%     3 5 7
%     4 9 2
%
%   See also TEXT_SLICE, TEXT_TO_BITS.

%!test
%! f = [tempname() '.txt'];
%! fid = fopen (f, 'w'); fprintf (fid, '# t\n1 0 1\n0 1 1\n'); fclose (fid);
%! unwind_protect
%!   [R, C] = text_size (f);
%!   assert ([R C], [2 3]);
%!   [~, R2, C2] = text_to_bits (f);
%!   assert ([R C], [R2 C2]);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect
%!error <only one input: the file name> text_size ()
