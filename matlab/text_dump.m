%TEXT_DUMP  Write a numeric matrix as a text matrix file, one C format.
%
%   TEXT_DUMP(M, FILE, FMT) writes the rows of the double matrix M to FILE,
%   one line per row, every value printed with the C number format FMT and
%   nothing in between but what FMT prints; every line ends in a newline.
%   An N-d M is written as size(M,1) lines of numel(M)/size(M,1) values.
%   The file is created, or emptied first: an empty M (0 x 0, 0 x 3,
%   3 x 0) leaves an existing FILE empty, with nothing of its old content.
%   The bytes are those C's printf prints (NaN as nan or -nan, Inf as inf).
%   FILE is a name as Octave's own file functions take it: a leading ~ or
%   ~user expands to that home folder.
%
%   FILE may be a device or a FIFO. A FIFO that no program holds open for
%   reading is refused at once ("cannot open file for writing"). A FIFO
%   whose reader holds it open but never reads blocks the call once the
%   pipe is full, as Octave's own fprintf to that FIFO would, until the
%   reader reads or closes it.
%
%   FMT prints exactly one double: any literal text, %% for a percent
%   sign, and one conversion %[flags][width][.precision][l]C with
%     flags      any of - + space # 0
%     width      at most 16777216;  precision at most 16777216
%     C          one of f F e E g G a A
%   The exact format ' %d' is taken as ' %.0f' (whole numbers). Anything
%   else is refused before the file is touched: integer, character and
%   pointer conversions (%d %i %u %x %o %c %s %p %n), * for a width or
%   precision, n$ positions, the length modifiers L h hh ll j z t, the
%   flag ', a lone %, no conversion or two, more than 255 characters.
%
%   Errors (message, identifier):
%     "only supports three parameters"        text_dump:wrongInputCount
%     "matrix is not a real double array"     text_dump:notRealDouble
%     "matrix has 2^31 or more rows or columns"
%                                             text_dump:tooLarge
%     "file name is not a character array"    text_dump:fileNameNotChar
%     "file name contains a NUL character"    text_dump:fileNameNul
%     "format is not a character array"       text_dump:formatNotChar
%     "format contains a NUL character"       text_dump:formatNul
%     "format conversion must be ..."         text_dump:formatBadConversion
%     "format has no conversion ..."          text_dump:formatNoConversion
%     "format has more than one conversion ..."
%                                             text_dump:formatManyConversions
%     "format width or precision is above 16777216"
%                                             text_dump:formatTooWide
%     "format is longer than 255 characters"  text_dump:formatTooLong
%     "cannot open file for writing"          text_dump:cannotOpen
%         also a FIFO that no program is reading (never waited for)
%     "cannot write file: the reader closed the pipe"
%     "cannot write file: the disk is full"
%     "cannot write file: the file is too large"
%     "cannot write file: input/output error"
%     "cannot write file (disk full?)"        text_dump:writeFailed (each)
%         a regular file is removed then, with no part of M left in it
%
%   Example:
%     f = [tempname() '.txt'];
%     text_dump([1 2; 3 4], f, ' %d');          % whole numbers
%     fprintf('%s', fileread(f))
%     X = rand(3);
%     text_dump(X, f, '%.17g ');                % 17 digits read back exactly
%     disp(isequal(text_slice(f, 1:3, 1:3), X))
%     text_dump([], f, '%g');                   % empties the file
%     disp(numel(fileread(f)))
%     delete(f);
%   prints:
%     1 2
%     3 4
%     1
%     0
%
%   See also TEXT_SLICE, TEXT_TO_BITS, DLMWRITE.

%!test
%! f = [tempname() '.txt'];
%! unwind_protect
%!   text_dump ([1 2; 3 4], f, ' %d');
%!   assert (fileread (f), sprintf (' 1 2\n 3 4\n'));
%!   X = rand (3);
%!   text_dump (X, f, '%.17g ');
%!   assert (isequal (text_slice (f, 1:3, 1:3), X));
%!   text_dump ([], f, '%g');
%!   assert (numel (fileread (f)), 0);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect
%!demo
%! % A matrix written with one C format, and read back exactly.
%! f = [tempname() '.txt'];
%! X = magic (3) / 7;
%! text_dump (X, f, '%.17g ');
%! disp (fileread (f));
%! disp (isequal (text_slice (f, 1:3, 1:3), X));
%! delete (f);
