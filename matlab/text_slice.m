%TEXT_SLICE  Chosen rows and columns of a numeric text matrix file.
%
%   X = TEXT_SLICE(FILE, ROWS, COLS) reads the text file FILE, one matrix
%   row per line with values separated by blanks or tabs, and returns the
%   numel(ROWS) x numel(COLS) double matrix whose element (k, m) is value
%   number COLS(m) of line number ROWS(k). Values are numbered from 1
%   within their line.
%
%   ROWS ARE LINE NUMBERS. Every physical line counts, header lines, empty
%   lines and lines beginning with '#' included, whereas TEXT_TO_BITS skips
%   '#' lines: in a file with comment or header lines the same row index
%   means different data in the two readers. Data row r of a file whose
%   first h lines are a header or comments is line r + h:
%   TEXT_SLICE(FILE, ROWS + h, COLS). With '#' lines anywhere, the line
%   numbers of the rows TEXT_TO_BITS counts are
%     L = find(~strncmp(regexp(fileread(FILE), '\n', 'split'), '#', 1));
%   and TEXT_SLICE(FILE, L(ROWS), COLS) reads its rows ROWS.
%
%   FILE is a name as Octave's own file functions take it: a leading ~ or
%   ~user expands to that home folder. It is a char array (in MATLAB taken
%   as UTF-8, so non-ASCII names work); a MATLAB string ("f.txt") is not
%   one: pass 'f.txt' or char(s).
%
%   The file is read once from the top and reading stops after the last
%   wanted line, so a slice of the first rows of a huge file is fast, and
%   only wanted values are converted.
%
%   ROWS and COLS: real arrays of any shape and of any numeric class or
%   logical (converted to double exactly), read in column-major
%   order, non-decreasing (2.9 means 2). A repeated index repeats its row
%   or column. An empty ROWS or COLS gives an empty numel(ROWS) x
%   numel(COLS) matrix without opening the file.
%
%   Values are read as C's strtod reads them in the C locale ('.' is the
%   decimal point; inf, nan and hexadecimal forms are read too); a value
%   with no number in front, such as "NA" or a header's names, reads as 0,
%   and the call then ends with one warning, text_slice:notNumber, saying
%   how many values read so and the line and column of the first (only
%   the values read count). warning('off', 'text_slice:notNumber') silences
%   it; warning('error', 'text_slice:notNumber') makes it an error. plink's
%   .raw writes NA for a missing call: strtod reads NaN, so
%   strrep(fileread(FILE), 'NA', 'NaN') into a new file reads every missing
%   call as NaN (see the recipe; a .bed file is read by BED_SLICE). Only blanks and
%   tabs separate values: a line "1,0,2" of a CSV file is one value that
%   reads as 1, so column 2 is out of range ("1, 0, 2" happens to read as
%   1 0 2). Convert other separators to blanks first (see the recipe).
%   A line holding a NUL byte is refused: a text matrix holds none. A
%   UTF-8 byte-order mark at the start of the file is not data: it is
%   skipped.
%
%   A file whose first two bytes are the gzip magic (gzip, bgzip, a .gz of
%   any number of members) is read as the text it decompresses to, with
%   every rule above; a stream that is corrupt, or cut short before the
%   last wanted line, is refused.
%
%   Errors (message, identifier):
%     "only supports two parameters"        text_slice:wrongInputCount
%         not exactly three inputs
%     "file name is not a character array"  text_slice:fileNameNotChar
%         FILE of another class, a MATLAB string included
%     "file name contains a NUL character"  text_slice:fileNameNul
%         char(0) anywhere in FILE
%     "Index is not a real double array"    text_slice:notRealDouble
%         ROWS or COLS complex, sparse, char, cell or struct, or a 64-bit
%         integer beyond 2^53 (no double holds it exactly)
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
%     "line contains a NUL byte: not a text matrix file"
%                                           text_slice:nulInLine
%     "cannot read file"                    text_slice:readError
%     "gzip stream is corrupt or truncated" text_slice:badGzip
%     "result has 2^31 or more elements"    text_slice:tooLarge
%
%   Warning (identifier, text):
%     text_slice:notNumber    "N values are not numbers and were read as 0
%                             (the first at line L, column C)"
%
%   Example:
%     f = [tempname() '.txt'];
%     fid = fopen(f, 'w'); fprintf(fid, '%d %d %d %d\n', magic(4)'); fclose(fid);
%     fprintf('%g %g\n', text_slice(f, [2 4], [1 3])')
%     delete(f);
%   prints:
%     5 10
%     4 15
%
%   Recipe (a header line and comment lines, read by both readers):
%     f = [tempname() '.txt'];
%     fid = fopen(f, 'w');
%     fprintf(fid, '# id snp1 snp2 snp3\n0 1 2\n# batch 2\n2 2 0\n'); fclose(fid);
%     fprintf('%g %g %g\n', text_slice(f, 2, 1:3))     % line 2 is data row 1
%     L = find(~strncmp(regexp(fileread(f), '\n', 'split'), '#', 1));
%     fprintf('%g %g %g\n', text_slice(f, L(2), 1:3))  % data row 2 is line L(2) = 4
%     delete(f);
%   prints:
%     0 1 2
%     2 2 0
%
%   Recipe (a CSV file; the same for ';' or any other separator):
%     f = [tempname() '.csv'];  g = [tempname() '.txt'];
%     fid = fopen(f, 'w'); fprintf(fid, '1,0,2\n2,1,0\n'); fclose(fid);
%     fprintf('%g %g\n', text_slice(f, 1:2, 1))    % each line is one value
%     fid = fopen(g, 'w'); fprintf(fid, '%s', strrep(fileread(f), ',', ' ')); fclose(fid);
%     fprintf('%g %g %g\n', text_slice(g, 1:2, 1:3)')
%     delete(f, g);
%   prints:
%     1 2
%     1 0 2
%     2 1 0
%
%   Recipe (plink's NA for a missing call, read as NaN):
%     f = [tempname() '.raw'];  g = [tempname() '.txt'];
%     fid = fopen(f, 'w'); fprintf(fid, '0 1 NA\n2 NA 0\n'); fclose(fid);
%     warning('error', 'text_slice:notNumber');   % stop at values that are not numbers
%     try
%       text_slice(f, 1:2, 1:3);
%     catch err
%       fprintf('%s\n', err.identifier)
%     end
%     warning('on', 'text_slice:notNumber');
%     fid = fopen(g, 'w'); fprintf(fid, '%s', strrep(fileread(f), 'NA', 'NaN')); fclose(fid);
%     fprintf('%g %g %g\n', text_slice(g, 1:2, 1:3).')
%     delete(f, g);
%   prints:
%     text_slice:notNumber
%     0 1 NaN
%     2 NaN 0
%
%   See also TEXT_SIZE, TEXT_TO_BITS, TEXT_DUMP, DLMREAD.

%!test
%! f = [tempname() '.txt'];
%! fid = fopen (f, 'w'); fprintf (fid, '%d %d %d %d\n', magic (4)'); fclose (fid);
%! unwind_protect
%!   assert (text_slice (f, [2 4], [1 3]), [5 10; 4 15]);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect
%!test
%! f = [tempname() '.txt'];
%! fid = fopen (f, 'w');
%! fprintf (fid, '# id snp1 snp2 snp3\n0 1 2\n# batch 2\n2 2 0\n'); fclose (fid);
%! unwind_protect
%!   assert (text_slice (f, 2, 1:3), [0 1 2]);
%!   L = find (! strncmp (strsplit (fileread (f), "\n"), '#', 1));
%!   assert (text_slice (f, L(2), 1:3), [2 2 0]);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect
%!test
%! f = [tempname() '.csv'];  g = [tempname() '.txt'];
%! fid = fopen (f, 'w'); fprintf (fid, '1,0,2\n2,1,0\n'); fclose (fid);
%! unwind_protect
%!   assert (text_slice (f, 1:2, 1), [1; 2]);
%!   fid = fopen (g, 'w'); fputs (fid, strrep (fileread (f), ',', ' ')); fclose (fid);
%!   assert (text_slice (g, 1:2, 1:3), [1 0 2; 2 1 0]);
%! unwind_protect_cleanup
%!   delete (f, g);
%! end_unwind_protect
%!demo
%! % Rows 2 and 4, columns 1 and 3 of a 4 x 4 table file.
%! f = [tempname() '.txt'];
%! fid = fopen (f, 'w'); fprintf (fid, '%d %d %d %d\n', magic (4)'); fclose (fid);
%! disp (fileread (f));
%! disp (text_slice (f, [2 4], [1 3]));
%! delete (f);
