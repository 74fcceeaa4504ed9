## text_slice in the real host: values against the doubles written and
## against Octave's own dlmread, shapes, index forms, messages and
## identifiers, and what is never opened or read.

%!function check_error (id, msg, varargin)
%!  check_module_error ("text_slice", id, msg, 0, varargin{:});
%!endfunction

%!shared six, M, fm
%! six = temp_text_file (sprintf ("%d %d %d %d\n", (10 * (1:6)' + (1:4))'));
%! randn ("seed", 7);
%! M = randn (40, 25) .* 10 .^ round (8 * randn (40, 25));
%! M(3, 4) = 0; M(5, 6) = -0; M(7, 8) = 1e-310;
%! fm = [tempname() ".txt"];
%! fid = fopen (fm, "w");
%! fprintf (fid, [repmat("%.17g ", 1, 25) "\n"], M');
%! fclose (fid);

## The worked slice: rows 2 and 5, columns 1 and 3.
%!assert (text_slice (six, [2 5], [1 3]), [21 23; 51 53])
%!assert (size (text_slice (six, [2 5], [1 3])), [2 2])
%!assert (class (text_slice (six, 1, 1)), "double")
## Row, column and matrix forms; truncation toward zero.
%!assert (text_slice (six, [2; 5], [1; 3]), [21 23; 51 53])
%!assert (text_slice (six, [1 4; 3 6], 4), [14; 34; 44; 64])
%!assert (text_slice (six, 2.9, [1 3.5]), [21 23])
## Repeated indices take their line or value again.
%!assert (text_slice (six, [2 2 3], [1 1 4]), [21 21 24; 21 21 24; 31 31 34])

## Printed with %.17g: the same doubles come back, and dlmread agrees.
%!test
%! assert (text_slice (fm, 1:40, 1:25), M);
%! r = [1 2 3 10 10 39 40]; c = [1 4 4 7 25];
%! assert (text_slice (fm, r, c), M(r, c));
%! D = dlmread (fm, " ");
%! assert (text_slice (fm, 1:40, 1:25), D(:, 1:25));

## An empty list: the empty matrix of its shape, without opening the file.
%!test
%! nofile = [tempname() ".txt"];
%! x = text_slice (nofile, [], [1 2]);
%! assert (size (x), [0 2]);
%! assert (class (x), "double");
%! assert (size (text_slice (nofile, [3 1], zeros (1, 0))), [2 0]);

## Values as strtod reads them; a token without a number is 0.
%!test
%! f = temp_text_file (sprintf ("1.5 -2 +3 abc\n0x10 inf -1e400 1e-400\n# 7 8\n\n5\t \t6 \t\n7 8\r\nNaN 9"));
%! unwind_protect
%!   assert (text_slice (f, 1, 1:4), [1.5 -2 3 0]);
%!   assert (text_slice (f, 2, 1:4), [16 Inf -Inf 0]);
%!   assert (text_slice (f, 3, 1:3), [0 7 8]);
%!   assert (text_slice (f, [5 6], [1 2]), [5 6; 7 8]);
%!   assert (text_slice (f, 7, [1 2]), [NaN 9]);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## Lines after the last wanted row are never read: here they hold a line
## of more than 2^30 bytes (a hole in a sparse file).
%!test
%! f = temp_text_file (sprintf ("1 2\n3 4\n"));
%! fid = fopen (f, "r+");
%! fseek (fid, 0, "eof");
%! fseek (fid, 2^30 + 10, "cof");
%! fwrite (fid, "x");
%! fclose (fid);
%! unwind_protect
%!   assert (text_slice (f, [1 2], 2), [2; 4]);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## Refusals, with the fixed text and an identifier.
%!test
%! d = tempname (); mkdir (d);
%! f = temp_text_file (sprintf ("1 2 \t\n\n3 4\n"));
%! unwind_protect
%!   check_error ("text_slice:wrongInputCount", "only supports two parameters", six, 1);
%!   check_error ("text_slice:fileNameNotChar", "file name is not a character array", 1, 1, 1);
%!   assert (text_slice (six, int32 (1), 1), text_slice (six, 1, 1));
%!   assert (text_slice (six, 1, single (1)), text_slice (six, 1, 1));
%!   assert (text_slice (six, 1, true), text_slice (six, 1, 1));
%!   check_error ("text_slice:notRealDouble", "Index is not a real double array", six, int64 (2)^60, 1);
%!   check_error ("text_slice:notRealDouble", "Index is not a real double array", six, 1, "a");
%!   check_error ("text_slice:notRealDouble", "Index is not a real double array", six, 1, 1+2i);
%!   check_error ("text_slice:notRealDouble", "Index is not a real double array", six, {}, 1);
%!   check_error ("text_slice:notIncreasing", "Index is not in increasing order", six, [3 1], 1);
%!   check_error ("text_slice:notIncreasing", "Index is not in increasing order", six, 1, [2 1]);
%!   check_error ("text_slice:notIncreasing", "Index is not in increasing order", [d "/none"], [2 1], 1);
%!   check_error ("text_slice:cannotOpen", "cannot open file", [d "/none"], 1, 1);
%!   check_error ("text_slice:cannotOpen", "cannot open file", d, 1, 1);
%!   check_error ("text_slice:rowIndexOutOfRange", "row index out of range", six, [2 7], 1);
%!   check_error ("text_slice:rowIndexOutOfRange", "row index out of range", six, 0, 1);
%!   check_error ("text_slice:rowIndexOutOfRange", "row index out of range", six, NaN, 1);
%!   check_error ("text_slice:rowIndexOutOfRange", "row index out of range", six, 1e10, 1);
%!   check_error ("text_slice:columnIndexOutOfRange", "column index out of range", six, 1, 5);
%!   check_error ("text_slice:columnIndexOutOfRange", "column index out of range", six, 1, -1);
%!   check_error ("text_slice:columnIndexOutOfRange", "column index out of range", six, 1, Inf);
%!   check_error ("text_slice:columnIndexOutOfRange", "column index out of range", f, 1, 3);
%!   check_error ("text_slice:columnIndexOutOfRange", "column index out of range", f, 2, 1);
%! unwind_protect_cleanup
%!   delete (f);
%!   rmdir (d);
%! end_unwind_protect

## text_dump -> text_slice on random data: %.17g gives the same doubles,
## and dlmread reads the dumped file alike.
%!test
%! if (exist ("text_dump") != 3)
%!   return;
%! endif
%! randn ("seed", 9);
%! X = randn (31, 47) .* 10 .^ round (6 * randn (31, 47));
%! f = [tempname() ".txt"];
%! unwind_protect
%!   text_dump (X, f, "%.17g ");
%!   assert (text_slice (f, 1:31, 1:47), X);
%!   D = dlmread (f, " ");
%!   assert (text_slice (f, 1:31, 1:47), D(:, 1:47));
%!   r = [2 2 9 30]; c = [1 17 46 47];
%!   assert (text_slice (f, r, c), X(r, c));
%!   text_dump (X, f, " %.6g");
%!   assert (text_slice (f, 1:31, 1:47), str2double (strsplit (sprintf ("%.6g ", X')(1:end-1), " ")) ...
%!           (reshape (1:31*47, 47, 31)'));
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## The number forms of text matrix files, and hard ones (ties between two
## doubles, 17 to 19 digits, zeros in front, powers past 10^22), against
## Octave's own str2double to the bit, sign of zero included.
%!test
%! fixed = {"-0", "0", "0.5", ".5", "-.5", "5.", "1.e5", "3", "-698.981", "-1.5e-07", ...
%!          "1e+300", "1e22", "1e23", "1e-23", "9007199254740993", "9007199254740995", ...
%!          "1152921504606847104", "4503599627370497.5", "0.12345678901234566", ...
%!          "-0.00062275546789169317", "123456789012345678", "1234567890123456789", ...
%!          "00012.5", "2.2250738585072014e-308", "1.7976931348623157e308"};
%! rand ("seed", 5); randn ("seed", 5);
%! v = randn (1, 600) .* 10 .^ randi ([-12 12], 1, 600);
%! formats = {"%.6g", "%.17g", "%.15g", "%.3e", "%d", "%.19g"};
%! printed = cell (1, numel (v));
%! for k = 1:numel (v)
%!   fmt = formats{mod (k, numel (formats)) + 1};
%!   if (strcmp (fmt, "%d"))
%!     printed{k} = sprintf (fmt, round (v(k)));
%!   else
%!     printed{k} = sprintf (fmt, v(k));
%!   endif
%! endfor
%! tokens = [fixed, printed];
%! n = numel (tokens);
%! f = temp_text_file ([strjoin(tokens, " ") "\n" strjoin(tokens(end:-1:1), "\t \t") "\n"]);
%! unwind_protect
%!   want = str2double (tokens);
%!   got = text_slice (f, [1 2], 1:n);
%!   assert (typecast (got(1, :), "uint64"), typecast (want, "uint64"));
%!   assert (typecast (got(2, :), "uint64"), typecast (want(end:-1:1), "uint64"));
%!   c = [1 2 3 7 8 9 10 40 41 n];
%!   assert (typecast (text_slice (f, 1, c), "uint64"), typecast (want(c), "uint64"));
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

%!test
%! delete (six);
%! delete (fm);
