## text_to_bits in the real host: the packed layout against packing done
## with Octave's own functions, the file itself against dlmread, comments
## and line ends, messages and identifiers.

%!function P = pack_in_octave (M)
%!  [R, C] = size (M);
%!  B = floor ((C - 1) / 8) + 1;
%!  P = zeros (R, B, "uint8");
%!  for c = 1:C
%!    b = floor ((c - 1) / 8) + 1;
%!    P(:, b) = bitor (P(:, b), uint8 (M(:, c) * 2 ^ mod (c - 1, 8)));
%!  endfor
%!endfunction

%!function check_error (id, msg, nout, varargin)
%!  check_module_error ("text_to_bits", id, msg, nout, varargin{:});
%!endfunction

## The nine values 1 0 1 1 0 0 0 0 1: bytes 13 and 1.
%!test
%! f = temp_text_file (sprintf ("1 0 1 1 0 0 0 0 1\n"));
%! [P, R, C] = text_to_bits (f);
%! delete (f);
%! assert (P, uint8 ([13 1]));
%! assert (R, 1);
%! assert (C, 9);
%! assert (class (R), "double");

## Random tables, C around the byte boundaries: Octave's packing of the
## same matrix, and dlmread reads the same matrix from the file.
%!test
%! rand ("seed", 3);
%! for C = [1 7 8 9 16 17 64 65 1000 3000]
%!   M = double (rand (13, C) > 0.5);
%!   f = [tempname() ".txt"];
%!   fid = fopen (f, "w");
%!   fprintf (fid, "# generated\n");
%!   fprintf (fid, [repmat("%d ", 1, C) "\n"], M');
%!   fclose (fid);
%!   [P, R, CC] = text_to_bits (f);
%!   D = dlmread (f, " ", 1, 0);
%!   delete (f);
%!   assert (D(:, 1:C), M);
%!   assert (P, pack_in_octave (M));
%!   assert ([R CC], [13 C]);
%! endfor

## No data rows: a 0 x 1 packed matrix, R = 0, C = 0.
%!test
%! for bytes = {"", sprintf("# only\n#comments\n")}
%!   f = temp_text_file (bytes{1});
%!   [P, R, C] = text_to_bits (f);
%!   delete (f);
%!   assert (size (P), [0 1]);
%!   assert (class (P), "uint8");
%!   assert ([R C], [0 0]);
%! endfor

## Comments, trailing separators, CRLF, a last line without newline, and
## the values that set a bit.
%!test
%! f = temp_text_file (sprintf ("# a\n1 0 1 \t\n# b\n0\t1\t1\r\n1 01 +1\n1.7 2 -1\n0.9 abc 1"));
%! [P, R, C] = text_to_bits (f);
%! delete (f);
%! assert (P, uint8 ([5; 6; 7; 1; 4]));
%! assert ([R C], [5 3]);

## Refusals, with the fixed text and an identifier.
%!test
%! d = tempname (); mkdir (d);
%! good = temp_text_file (sprintf ("1 0\n"));
%! empty = temp_text_file (sprintf ("1 0\n\n0 1\n"));
%! blanks = temp_text_file (sprintf ("1 0\n \t\n"));
%! ragged = temp_text_file (sprintf ("1 0 1\n# x\n1 0\n"));
%! unwind_protect
%!   check_error ("text_to_bits:wrongInputCount", "only support one parameters", 3);
%!   check_error ("text_to_bits:wrongInputCount", "only support one parameters", 3, good, good);
%!   check_error ("text_to_bits:wrongOutputCount", "must be three output variables", 0, good);
%!   check_error ("text_to_bits:wrongOutputCount", "must be three output variables", 1, good);
%!   check_error ("text_to_bits:wrongOutputCount", "must be three output variables", 2, [d "/none"]);
%!   check_error ("text_to_bits:wrongOutputCount", "must be three output variables", 4, good);
%!   check_error ("text_to_bits:fileNameNotChar", "file name is not a character array", 3, 1);
%!   check_error ("text_to_bits:fileNameNotChar", "file name is not a character array", 3, {good});
%!   check_error ("text_to_bits:cannotOpen", "cannot open file", 3, [d "/none"]);
%!   check_error ("text_to_bits:cannotOpen", "cannot open file", 3, d);
%!   check_error ("text_to_bits:emptyRow", "empty row", 3, empty);
%!   check_error ("text_to_bits:emptyRow", "empty row", 3, blanks);
%!   check_error ("text_to_bits:differentColumns", "different number of columns", 3, ragged);
%! unwind_protect_cleanup
%!   delete (good); delete (empty); delete (blanks); delete (ragged);
%!   rmdir (d);
%! end_unwind_protect

## text_dump -> text_to_bits -> bits_slice on random 0/1 tables.
%!test
%! if (exist ("bits_slice") != 3 || exist ("text_dump") != 3)
%!   return;
%! endif
%! rand ("seed", 5);
%! for C = [1 8 9 21 640 2001]
%!   M = double (rand (9, C) > 0.5);
%!   f = [tempname() ".txt"];
%!   text_dump (M, f, " %d");
%!   [P, R, CC] = text_to_bits (f);
%!   delete (f);
%!   assert ([R CC], [9 C]);
%!   assert (P, pack_in_octave (M));
%!   assert (bits_slice (P, 1:R, 1:C), uint8 (M));
%!   assert (bits_slice (P, [9 1 1], [C 1]), uint8 (M([9 1 1], [C 1])));
%! endfor

## Values other than 0 and 1 pack as written (a bit only for the integer
## 1), and the call ends with one warning: how many, and the line (comment
## lines counted) and column of the first. A 0/1/2 genotype table packs
## every 2 as 0.
%!test
%! rand ("seed", 11);
%! G = floor (3 * rand (25, 19));
%! G(1, :) = 1;  % the first 2 is on the second data row
%! f = [tempname() ".txt"];
%! fid = fopen (f, "w");
%! fprintf (fid, "# genotypes\n");
%! fprintf (fid, [repmat("%d ", 1, 19) "\n"], G');
%! fclose (fid);
%! unwind_protect
%!   lastwarn ("");
%!   [P, R, C] = text_to_bits (f);
%!   [msg, id] = lastwarn ();
%!   assert (bits_slice (P, 1:R, 1:C), uint8 (G == 1));
%!   assert (id, "text_to_bits:notBit");
%!   first = find (G(2, :) == 2, 1);
%!   assert (msg, sprintf ("text_to_bits: %d values are not 0 or 1 (the first at line 3, column %d); each sets its bit only if it reads as the integer 1", nnz (G == 2), first));
%!   ## A 0/1 table, CRLF line ends and integer forms of 0 and 1 included,
%!   ## gives no warning.
%!   g = temp_text_file (sprintf ("1 0 +1\r\n01 -0 00\r\n"));
%!   lastwarn ("");
%!   [P, R, C] = text_to_bits (g);
%!   delete (g);
%!   assert (bits_slice (P, 1:R, 1:C), uint8 ([1 0 1; 1 0 0]));
%!   assert (lastwarn (), "");
%!   warning ("error", "text_to_bits:notBit", "local");
%!   check_error ("text_to_bits:notBit", "values are not 0 or 1", 3, f);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## A byte-order mark at the start is not data, not even before a comment.
%!test
%! f = temp_text_file (["\xEF\xBB\xBF" sprintf("# c\n1 0 1\n")]);
%! [P, R, C] = text_to_bits (f);
%! delete (f);
%! assert ({P, R, C}, {uint8(5), 1, 3});

## gzip and bgzip copies pack as the plain file; a corrupt stream is its own
## error.
%!test
%! rand ("seed", 12);
%! M = double (rand (700, 123) > 0.5);
%! f = [tempname() ".txt"];
%! text_dump (M, f, " %d");
%! copies = {compressed_copy(f, "gzip"), compressed_copy(f, "bgzip")};
%! bad = [tempname() ".gz"];
%! unwind_protect
%!   for k = 1:numel (copies)
%!     [P, R, C] = text_to_bits (copies{k});
%!     assert ([R C], [700 123]);
%!     assert (P, pack_in_octave (M));
%!   endfor
%!   bytes = fileread (copies{1});
%!   fid = fopen (bad, "w"); fwrite (fid, bytes(1:end-8)); fclose (fid);
%!   check_error ("text_to_bits:badGzip", "gzip stream is corrupt or truncated", 3, bad);
%! unwind_protect_cleanup
%!   delete (f);
%!   cellfun (@delete, copies);
%!   delete (bad);
%! end_unwind_protect
