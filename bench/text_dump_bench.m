## text_dump against Octave's fprintf (one row template, as a user would
## write it) and dlmwrite, and numpy's savetxt where Debian's python3-numpy
## is installed, on outputs of about 100 MB. Ours: median of 3 runs after a
## warm-up; each peer: one run (they take seconds).
1;

function t = once (f)
  t0 = tic (); f (); t = toc (t0);
endfunction

function t = by_fprintf (M, file, fmt)
  t0 = tic ();
  fid = fopen (file, "w");
  fprintf (fid, [repmat(fmt, 1, columns (M)) "\n"], M.');
  fclose (fid);
  t = toc (t0);
endfunction

function py = numpy_python ()
  ## python3 on PATH may be another interpreter than Debian's own.
  py = "";
  for cand = {"python3", "/usr/bin/python3"}
    [status, ~] = system ([cand{1} " -c 'import numpy' 2>/dev/null"]);
    if (status == 0)
      py = cand{1};
      return;
    endif
  endfor
endfunction

function s = ifelse_text (same)
  if (same)
    s = " (same bytes)";
  else
    s = " (other bytes)";
  endif
endfunction

function row (name, writer, t, bytes, n, t_ours)
  printf ("%-30s %-34s %10.1f %9.1f %11.2f %7.1fx\n", name, writer, 1e3 * t, ...
          bytes / t / 1e6, n / t / 1e6, t / t_ours);
endfunction

here = fileparts (mfilename ("fullpath"));
py = numpy_python ();
out = [tempname() ".txt"];
raw = [tempname() ".bin"];
randn ("seed", 1); rand ("seed", 1);
target = 100e6;
cases = {"%.6g ",  @(n) round (randn (1, n) * 1e6) / 1e3, "%.6g", "%.6g ";
         "%.17g ", @(n) randn (1, n),                     "%.17g", "%.17g ";
         " %d",    @(n) floor (3 * rand (1, n)),          "%g",   " %d"};
printf ("text_dump, ~100 MB per case; ratio = peer time / ours (higher: ours faster)\n");
printf ("%-30s %-34s %10s %9s %11s %8s\n", "case", "writer", "time [ms]", "MB/s", "Mvalues/s", "ratio");
unwind_protect
  for k = 1:rows (cases)
    [fmt, make, dlm_precision, np_fmt] = cases{k, :};
    per_value = numel (sprintf (strrep (fmt, " %d", " %.0f"), make (1000))) / 1000;
    R = 10000;
    N = ceil (target / per_value / R);
    M = reshape (make (R * N), R, N);
    n = numel (M);
    t_ours = bench_time (@() text_dump (M, out, fmt), 0);
    bytes = dir (out).bytes;
    ours = fileread (out);
    label = sprintf ("'%s' %d x %d", fmt, R, N);
    row (label, "text_dump", t_ours, bytes, n, t_ours);

    t = by_fprintf (M, out, strrep (fmt, " %d", " %.0f"));
    same = isequal (fileread (out), ours);
    row ("", ["fprintf, row template" ifelse_text(same)], t, bytes, n, t_ours);

    t = once (@() dlmwrite (out, M, "delimiter", " ", "precision", dlm_precision));
    row ("", "dlmwrite", t, dir (out).bytes, n, t_ours);

    if (! isempty (py))
      fid = fopen (raw, "w"); fwrite (fid, M, "double"); fclose (fid);
      [status, txt] = system (sprintf ("%s '%s' '%s' %d %d '%s' '%s'", py, ...
                                       fullfile (here, "text_dump_numpy.py"), raw, R, N, np_fmt, out));
      if (status == 0)
        same = isequal (fileread (out), ours);
        row ("", ["numpy savetxt" ifelse_text(same)], str2double (txt), bytes, n, t_ours);
      endif
    endif
    clear M ours;
  endfor
  if (isempty (py))
    printf ("(numpy not found: install python3-numpy for the savetxt peer)\n");
  endif
unwind_protect_cleanup
  if (exist (out, "file")) delete (out); endif
  if (exist (raw, "file")) delete (raw); endif
end_unwind_protect
