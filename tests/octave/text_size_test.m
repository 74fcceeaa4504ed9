## text_size in the real host: sizes against Octave's dlmread and against
## text_to_bits on the same file, so that text_slice(f, 1:R, 1:C) reads the
## whole table; comments, byte-order mark, gzip; outputs and messages.

%!function check_error (id, msg, nout, varargin)
%!  check_module_error ("text_size", id, msg, nout, varargin{:});
%!endfunction

%!test
%! rand ("seed", 9);
%! for shape = [1 1; 1 9; 7 1; 40 33; 300 2]'
%!   M = round (100 * rand (shape'));
%!   f = [tempname() ".txt"];
%!   text_dump (M, f, "%g\t");
%!   unwind_protect
%!     [R, C] = text_size (f);
%!     assert ({R, C, class(R)}, {rows(M), columns(M), "double"});
%!     assert ([R C], size (dlmread (f, "\t")));
%!     assert (text_slice (f, 1:R, 1:C), M);
%!     assert (text_size (f), R);
%!   unwind_protect_cleanup
%!     delete (f);
%!   end_unwind_protect
%! endfor

## Comment lines as text_to_bits skips them; a byte-order mark; gzip and
## bgzip copies.
%!test
%! f = temp_text_file (["\xEF\xBB\xBF" sprintf("# id a b c\n1 0 1\n# batch\n0 1 1\n0 0 0\n")]);
%! copies = {compressed_copy(f, "gzip"), compressed_copy(f, "bgzip")};
%! unwind_protect
%!   [~, R0, C0] = text_to_bits (f);
%!   for name = [{f}, copies]
%!     [R, C] = text_size (name{1});
%!     assert ([R C], [R0 C0]);
%!     assert ([R C], [3 3]);
%!   endfor
%!   empty = temp_text_file ("# nothing\n");
%!   [R, C] = text_size (empty);
%!   delete (empty);
%!   assert ([R C], [0 0]);
%! unwind_protect_cleanup
%!   delete (f);
%!   cellfun (@delete, copies);
%! end_unwind_protect

%!test
%! d = tempname ();
%! good = temp_text_file ("1 2\n");
%! ragged = temp_text_file ("1 2\n3\n");
%! hole = temp_text_file ("1 2\n\n3 4\n");
%! nul = temp_text_file (["1 2\n3 " char(0) "\n"]);
%! unwind_protect
%!   check_error ("text_size:wrongInputCount", "only one input: the file name", 2);
%!   check_error ("text_size:wrongInputCount", "only one input: the file name", 2, good, good);
%!   check_error ("text_size:tooManyOutputs", "at most two outputs: rows and columns", 3, good);
%!   check_error ("text_size:fileNameNotChar", "file name is not a character array", 2, 7);
%!   check_error ("text_size:fileNameNul", "file name contains a NUL character", 2, ["a" char(0) "b"]);
%!   check_error ("text_size:cannotOpen", "cannot open file", 2, [d "/none.txt"]);
%!   check_error ("text_size:cannotOpen", "cannot open file", 2, tempdir ());
%!   check_error ("text_size:differentColumns", "different number of columns", 2, ragged);
%!   check_error ("text_size:emptyRow", "empty row", 2, hole);
%!   check_error ("text_size:nulInLine", "line contains a NUL byte", 2, nul);
%! unwind_protect_cleanup
%!   cellfun (@delete, {good, ragged, hole, nul});
%! end_unwind_protect
