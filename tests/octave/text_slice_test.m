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

## Values with no number in front read as 0, as written, and the call ends
## with one warning: how many, and where the first was. Octave's dlmread
## reads the same file with NA there and the same values elsewhere.
%!test
%! f = temp_text_file (sprintf ("0 1 NA\n2 NA 0\n1 NA 2\nx 7 8\n"));
%! unwind_protect
%!   lastwarn ("");
%!   x = text_slice (f, 1:3, 1:3);
%!   [msg, id] = lastwarn ();
%!   assert (id, "text_slice:notNumber");
%!   assert (msg, "text_slice: 3 values are not numbers and were read as 0 (the first at line 1, column 3)");
%!   D = dlmread (f, " ")(1:3, 1:3);
%!   assert (nnz (isna (D)), 3);
%!   assert (x(! isna (D)), D(! isna (D)));
%!   assert (x(isna (D)), zeros (3, 1));
%!   ## Only the values read count: no warning without such values.
%!   lastwarn ("");
%!   assert (text_slice (f, [1 4], [1 2]), [0 1; 0 7]);
%!   [msg, id] = lastwarn ();
%!   assert ({id, msg}, {"text_slice:notNumber", "text_slice: 1 value is not a number and was read as 0 (line 4, column 1)"});
%!   lastwarn ("");
%!   assert (text_slice (f, 4, 2:3), [7 8]);
%!   assert (lastwarn (), "");
%!   ## Made an error, it ends the call; turned off, nothing is said.
%!   warning ("error", "text_slice:notNumber", "local");
%!   check_error ("text_slice:notNumber", "3 values are not numbers", f, 1:3, 1:3);
%!   warning ("off", "text_slice:notNumber", "local");
%!   lastwarn ("");
%!   assert (text_slice (f, 1:3, 1:3), x);
%!   assert (lastwarn (), "");
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## A UTF-8 byte-order mark at the start of a file is not data; dlmread
## agrees.
%!test
%! f = temp_text_file (["\xEF\xBB\xBF" sprintf("5 6\n7 8\n")]);
%! unwind_protect
%!   lastwarn ("");
%!   assert (text_slice (f, 1:2, 1:2), [5 6; 7 8]);
%!   assert (lastwarn (), "");
%!   assert (text_slice (f, 1:2, 1:2), dlmread (f, " "));
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## gzip and bgzip copies read as the plain file, warnings included; a
## corrupt or cut stream is its own error.
%!test
%! rand ("seed", 3);
%! M = round (1000 * randn (300, 40)) / 8;
%! f = [tempname() ".txt"];
%! fid = fopen (f, "w");
%! fprintf (fid, "# header\n");
%! fprintf (fid, [repmat("%.17g ", 1, 40) "NA\n"], M');
%! fclose (fid);
%! copies = {compressed_copy(f, "gzip"), compressed_copy(f, "bgzip")};
%! bad = [tempname() ".gz"];
%! unwind_protect
%!   lastwarn ("");
%!   want = text_slice (f, 2:301, [1 17 40 41]);
%!   [want_msg, want_id] = lastwarn ();
%!   assert (want_id, "text_slice:notNumber");
%!   assert (want(:, 1:3), M(:, [1 17 40]));
%!   for k = 1:numel (copies)
%!     lastwarn ("");
%!     assert (text_slice (copies{k}, 2:301, [1 17 40 41]), want);
%!     [msg, id] = lastwarn ();
%!     assert ({msg, id}, {want_msg, want_id});
%!   endfor
%!   bytes = fileread (copies{1});
%!   for cut = {bytes(1:20), bytes(1:floor (end / 2)), [bytes(1:200) char(bitxor (double (bytes(201:210)), 85)) bytes(211:end)]}
%!     fid = fopen (bad, "w"); fwrite (fid, cut{1}); fclose (fid);
%!     check_error ("text_slice:badGzip", "gzip stream is corrupt or truncated", bad, 1:301, 1);
%!   endfor
%! unwind_protect_cleanup
%!   delete (f);
%!   cellfun (@delete, copies);
%!   if (exist (bad, "file"))
%!     delete (bad);
%!   endif
%! end_unwind_protect

%!test
%! delete (six);
%! delete (fm);
