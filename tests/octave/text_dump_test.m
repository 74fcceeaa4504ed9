## text_dump in the real host: file contents against Octave's own sprintf
## and dlmread, refusals that leave the file alone, write errors.

%!function s = written (M, fmt)
%!  f = [tempname() ".txt"];
%!  unwind_protect
%!    text_dump (M, f, fmt);
%!    s = fileread (f);
%!  unwind_protect_cleanup
%!    if (exist (f, "file"))
%!      delete (f);
%!    endif
%!  end_unwind_protect
%!endfunction

%!function s = by_sprintf (M, fmt)
%!  ## Octave's sprintf reuses the format for every value of a row.
%!  M = reshape (M, rows (M), []);
%!  s = "";
%!  for i = 1:rows (M)
%!    s = [s sprintf(fmt, M(i, :)) "\n"];
%!  endfor
%!endfunction

## The worked cases.
%!assert (written ([1 2; 3 4], " %d"), sprintf (" 1 2\n 3 4\n"))
%!assert (written ([2.4 -7.6], " %d"), sprintf (" 2 -8\n"))
%!assert (written ([1 2; 3 4], "%g"), sprintf ("12\n34\n"))
%!assert (written ([1; 2; 3], "%g "), sprintf ("1 \n2 \n3 \n"))
%!assert (written (1:4, "%g,"), sprintf ("1,2,3,4,\n"))
%!assert (written (reshape (1:8, 2, 2, 2), " %d"), sprintf (" 1 3 5 7\n 2 4 6 8\n"))
## C's own texts for the values Octave prints as NaN and Inf.
%!assert (written ([NaN -Inf Inf -0], "%g "), sprintf ("nan -inf inf -0 \n"))

## Against sprintf of the same format, per value, on random tables.
%!test
%! randn ("seed", 5);
%! M = randn (40, 30) .* 10 .^ randi ([-12 12], 40, 30);
%! for fmt = {"%.17g ", "%.6g ", " %.0f", "%12.4f|", "%-+.3e ", "% .10G\t", "%#.3g ", "%010.2f ", "%%%.2E%% "}
%!   assert (written (M, fmt{1}), by_sprintf (M, fmt{1}), fmt{1});
%! endfor
%! B = randi ([0 2], 25, 60);
%! assert (written (B, " %d"), by_sprintf (B, " %.0f"));

## What text_dump wrote reads back with dlmread: exactly with %.17g.
%!test
%! randn ("seed", 6);
%! M = randn (50, 20) * 1e3;
%! M(3, 4) = realmax; M(5, 6) = -realmin / 4; M(7, 8) = 0;
%! f = [tempname() ".txt"];
%! unwind_protect
%!   text_dump (M, f, "%.17g ");
%!   assert (dlmread (f), M);
%!   text_dump (round (M), f, " %d");
%!   assert (dlmread (f), round (M));
%!   text_dump (M, f, "%.6g\t");
%!   six = str2double (arrayfun (@(v) sprintf ("%.6g", v), M, "UniformOutput", false));
%!   assert (dlmread (f), six);
%!   assert (max (abs (six(:) - M(:)) ./ abs (M(:))) < 5e-6);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## An empty matrix leaves an empty file, created or emptied.
%!test
%! f = [tempname() ".txt"];
%! unwind_protect
%!   text_dump (zeros (0, 3), f, "%g");
%!   assert (exist (f, "file"), 2);
%!   assert (dir (f).bytes, 0);
%!   text_dump ([1 2; 3 4], f, "%g ");
%!   text_dump (zeros (2, 0), f, "%g ");
%!   assert (dir (f).bytes, 0);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## No output is made, whatever nargout.
%!error <value on right hand side> x = text_dump (1, [tempname() ".txt"], "%g")

## Refusals come before the file is touched.
%!test
%! f = [tempname() ".txt"];
%! fid = fopen (f, "w"); fputs (fid, "keep\n"); fclose (fid);
%! unwind_protect
%!   bad = {{1, f}, "only supports three parameters", "text_dump:wrongInputCount";
%!          {1, f, "%g", 4}, "only supports three parameters", "text_dump:wrongInputCount";
%!          {int32(1), f, "%g"}, "matrix is not a real double array", "text_dump:notRealDouble";
%!          {single(1), f, "%g"}, "matrix is not a real double array", "text_dump:notRealDouble";
%!          {true, f, "%g"}, "matrix is not a real double array", "text_dump:notRealDouble";
%!          {"ab", f, "%g"}, "matrix is not a real double array", "text_dump:notRealDouble";
%!          {1i, f, "%g"}, "matrix is not a real double array", "text_dump:notRealDouble";
%!          {sparse(1), f, "%g"}, "matrix is not a real double array", "text_dump:notRealDouble";
%!          {{1}, f, "%g"}, "matrix is not a real double array", "text_dump:notRealDouble";
%!          {1, 7, "%g"}, "file name is not a character array", "text_dump:fileNameNotChar";
%!          {1, {f}, "%g"}, "file name is not a character array", "text_dump:fileNameNotChar";
%!          {1, [f char(0) "x"], "%g"}, "file name contains a NUL character", "text_dump:fileNameNul";
%!          {1, f, 5}, "format is not a character array", "text_dump:formatNotChar";
%!          {1, f, ["%g" char(0) "%s"]}, "format contains a NUL character", "text_dump:formatNul";
%!          {1, f, "%s"}, "format conversion must be", "text_dump:formatBadConversion";
%!          {1, f, "%n"}, "format conversion must be", "text_dump:formatBadConversion";
%!          {1, f, "%d"}, "format conversion must be", "text_dump:formatBadConversion";
%!          {1, f, " %d "}, "format conversion must be", "text_dump:formatBadConversion";
%!          {1, f, "%5.2Lf"}, "format conversion must be", "text_dump:formatBadConversion";
%!          {1, f, "%*d"}, "format conversion must be", "text_dump:formatBadConversion";
%!          {1, f, "%1$g"}, "format conversion must be", "text_dump:formatBadConversion";
%!          {1, f, "100%"}, "format conversion must be", "text_dump:formatBadConversion";
%!          {1, f, ""}, "format has no conversion", "text_dump:formatNoConversion";
%!          {1, f, "100%%"}, "format has no conversion", "text_dump:formatNoConversion";
%!          {1, f, "%g %g"}, "format has more than one conversion", "text_dump:formatManyConversions";
%!          {1, f, "%16777217g"}, "format width or precision is above 16777216", "text_dump:formatTooWide";
%!          {1, f, "%.4294967297g"}, "format width or precision is above 16777216", "text_dump:formatTooWide";
%!          {1, f, [blanks(300) "%g"]}, "format is longer than 255 characters", "text_dump:formatTooLong";
%!          {[], f, "%s"}, "format conversion must be", "text_dump:formatBadConversion"};
%!   for k = 1:rows (bad)
%!     try
%!       text_dump (bad{k, 1}{:});
%!       error ("no error for case %d", k);
%!     catch err
%!       assert (strfind (err.message, bad{k, 2}) > 0, sprintf ("case %d: %s", k, err.message));
%!       assert (err.identifier, bad{k, 3});
%!     end_try_catch
%!     assert (fileread (f), "keep\n");
%!   endfor
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## Files that cannot be written.
%!error <cannot open file for writing> text_dump (1, tempdir (), "%g")
%!error <cannot open file for writing> text_dump (1, fullfile (tempname (), "x.txt"), "%g")
%!error <cannot open file for writing> text_dump (1, "", "%g")
%!error <cannot write file> text_dump (1, "/dev/full", "%g")
%!error <cannot write file> text_dump (rand (300, 1000), "/dev/full", "%.17g ")
%!test
%! try
%!   text_dump (1, "/dev/full", "%g");
%! catch err
%!   assert (err.identifier, "text_dump:writeFailed");
%! end_try_catch

## Widths and precisions beyond three digits print as Octave's own sprintf.
%!test
%! f = [tempname() ".txt"];
%! v = [pi; -1e300; 2^-1074; 0.1];
%! unwind_protect
%!   for fmt = {"%1000.3f", "%.1000f", "%-1200e", "x%.1500g", "%2000.1100e"}
%!     text_dump (v, f, fmt{1});
%!     want = "";
%!     for k = 1:numel (v)
%!       want = [want sprintf(fmt{1}, v(k)) "\n"];
%!     endfor
%!     assert (fileread (f), want, fmt{1});
%!   endfor
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## A regular file is replaced whole: through a link its target is replaced
## and the link stays; a dangling link creates its target; a hard link's
## other name keeps the old content; the mode is kept; nothing is left
## beside the file.
%!test
%! [d, cleanup] = scratch_folder ();
%! old = sprintf ("old\n");
%! fid = fopen (fullfile (d, "target.txt"), "w"); fputs (fid, old); fclose (fid);
%! symlink ("target.txt", fullfile (d, "link.txt"));
%! symlink ("made.txt", fullfile (d, "dangling.txt"));
%! fid = fopen (fullfile (d, "one.txt"), "w"); fputs (fid, old); fclose (fid);
%! link (fullfile (d, "one.txt"), fullfile (d, "two.txt"));
%! chmod = @(f, m) system (sprintf ("chmod %s '%s'", m, f));
%! chmod (fullfile (d, "one.txt"), "640");
%! text_dump ([1 2], fullfile (d, "link.txt"), "%g ");
%! text_dump ([3 4], fullfile (d, "dangling.txt"), "%g ");
%! text_dump ([5 6], fullfile (d, "one.txt"), "%g ");
%! assert (fileread (fullfile (d, "target.txt")), sprintf ("1 2 \n"));
%! assert (readlink (fullfile (d, "link.txt")), "target.txt");
%! assert (fileread (fullfile (d, "made.txt")), sprintf ("3 4 \n"));
%! assert (readlink (fullfile (d, "dangling.txt")), "made.txt");
%! assert (fileread (fullfile (d, "one.txt")), sprintf ("5 6 \n"));
%! assert (fileread (fullfile (d, "two.txt")), old);
%! [~, mode] = system (sprintf ("stat -c %%a '%s'", fullfile (d, "one.txt")));
%! assert (strtrim (mode), "640");
%! names = {dir(d).name};
%! assert (sort (names(3:end)), sort ({"dangling.txt", "link.txt", "made.txt", "one.txt", "target.txt", "two.txt"}));
