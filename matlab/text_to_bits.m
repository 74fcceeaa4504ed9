%TEXT_TO_BITS  Read a 0/1 text matrix file into a packed uint8 matrix.
%
%   [P, R, C] = TEXT_TO_BITS(FILE) reads the text file FILE, one matrix row
%   per line with values separated by blanks or tabs, and returns the R x C
%   table packed eight values per byte: P is an R x (floor((C-1)/8)+1)
%   uint8 matrix, and value (r, c) (1-based) is bit mod(c-1, 8) of
%   P(r, floor((c-1)/8)+1), least significant bit first. R and C are
%   doubles. BITS_SLICE extracts rows and columns of P.
%
%   Lines whose first character is '#' are comments and are skipped. Every
%   other line is a data row; all must have the same number of values. A
%   header line without '#' in front is a data row too: its names read as
%   0 (or it has another number of values and is refused); put '#' in front
%   of it. A value sets its bit only when it reads as the integer 1 (C's
%   strtol in base 10, no wrap-around): 1, 01, +1 and 1.7 do; 0, 2, -1,
%   0.9, 4294967297 (2^32 + 1) and text do not. A file with no data rows
%   gives a 0 x 1 P with R = 0 and C = 0.
%
%   ROW r OF P IS THE r-TH DATA ROW, NOT LINE r. TEXT_SLICE counts every
%   line, '#' lines included, so in a file with comment lines the same row
%   index means different data in the two readers. The line numbers of the
%   data rows, to hand to TEXT_SLICE, are
%     L = find(~strncmp(strsplit(fileread(FILE), "\n"), '#', 1));
%   (row r is line L(r); with h comment lines at the top only, r + h).
%
%   Only blanks and tabs separate values, so a CSV line "1,0,1" is one
%   value that reads as 1: a CSV file gives C = 1. Replace the separator by
%   blanks first (the recipe in TEXT_SLICE: strrep(fileread(f), ',', ' ')).
%   A line holding a NUL byte is refused: a text matrix holds none.
%   FILE is a name as Octave's own file functions take it: a leading ~ or
%   ~user expands to that home folder.
%
%   The file is read twice (count, then pack); memory use is the result and
%   one read buffer. Exactly three outputs must be requested.
%
%   Errors (message, identifier):
%     "only support one parameters"         text_to_bits:wrongInputCount
%     "must be three output variables"      text_to_bits:wrongOutputCount
%     "file name is not a character array"  text_to_bits:fileNameNotChar
%     "file name contains a NUL character"  text_to_bits:fileNameNul
%     "cannot open file"                    text_to_bits:cannotOpen
%         missing, unreadable, or not a regular file (a folder, a FIFO,
%         a device such as /dev/null)
%     "empty row"                           text_to_bits:emptyRow
%         an empty line, or one of only blanks and tabs
%     "different number of columns"         text_to_bits:differentColumns
%     "line too long"                       text_to_bits:lineTooLong
%         a line of 2^30 bytes or more
%     "file changed while reading"          text_to_bits:fileChanged
%         the second pass met another table than the first counted
%     "line contains a NUL byte: not a text matrix file"
%                                           text_to_bits:nulInLine
%     "cannot read file"                    text_to_bits:readError
%     "packed matrix has 2^31 or more bytes" text_to_bits:tooLarge
%
%   Example:
%     f = [tempname() '.txt'];
%     fid = fopen(f, 'w');
%     fprintf(fid, '# two rows\n1 0 1 1 0 0 0 0 1\n0 1 0 0 0 0 0 0 0\n'); fclose(fid);
%     [P, R, C] = text_to_bits(f);
%     disp(P); fprintf('R = %d, C = %d\n', R, C)
%     disp(bits_slice(P, 1:R, 1:C))
%     delete(f);
%   prints:
%     13   1
%     2   0
%     R = 2, C = 9
%     1  0  1  1  0  0  0  0  1
%     0  1  0  0  0  0  0  0  0
%
%   Example (which values set a bit):
%     f = [tempname() '.txt'];
%     fid = fopen(f, 'w'); fprintf(fid, '1 01 +1 1.7 0 2 -1 4294967297 NA\n'); fclose(fid);
%     [P, R, C] = text_to_bits(f);
%     disp(bits_slice(P, 1, 1:C))
%     delete(f);
%   prints:
%     1  1  1  1  0  0  0  0  0
%
%   See also BITS_SLICE, TEXT_SLICE, TEXT_DUMP.

%!test
%! f = [tempname() '.txt'];
%! fid = fopen (f, 'w');
%! fprintf (fid, '# two rows\n1 0 1 1 0 0 0 0 1\n0 1 0 0 0 0 0 0 0\n'); fclose (fid);
%! unwind_protect
%!   [P, R, C] = text_to_bits (f);
%!   assert (P, uint8 ([13 1; 2 0]));
%!   assert ([R C], [2 9]);
%!   assert (bits_slice (P, 1:R, 1:C), uint8 ([1 0 1 1 0 0 0 0 1; 0 1 0 0 0 0 0 0 0]));
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect
%!test
%! f = [tempname() '.txt'];
%! fid = fopen (f, 'w'); fprintf (fid, '1 01 +1 1.7 0 2 -1 4294967297 NA\n'); fclose (fid);
%! unwind_protect
%!   warning ('off', 'all', 'local');
%!   [P, R, C] = text_to_bits (f);
%!   assert (bits_slice (P, 1, 1:C), uint8 ([1 1 1 1 0 0 0 0 0]));
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect
%!demo
%! % A 0/1 table packed eight values per byte, and read back.
%! f = [tempname() '.txt'];
%! fid = fopen (f, 'w'); fprintf (fid, '1 0 1 1 0 0 0 0 1\n0 1 0 0 0 0 0 0 0\n'); fclose (fid);
%! [P, R, C] = text_to_bits (f)
%! bits_slice (P, 1:R, 1:C)
%! delete (f);
