## text_slice on generated numeric tables of about 100 MB, written with %.6g
## and with %.17g, against Octave's dlmread and, where installed, numpy's
## loadtxt, all in this run. Reports MB/s of text read, the ratio peer/ours
## and peak memory. "skip" reads the last line only, so it measures the
## newline scan over every line before it.
mex_dir = fileparts (which ("text_slice"));
tables = {"%.6g", 1000, 9000; "%.17g", 1000, 4500};
randn ("seed", 2);
for k = 1:rows (tables)
  [fmt, R, C] = tables{k, :};
  f = [tempname() "_num.txt"];
  X = randn (R, C) .* 10 .^ randi ([-4 4], R, C);
  fid = fopen (f, "w");
  fprintf (fid, [repmat([fmt " "], 1, C - 1) fmt "\n"], X');
  fclose (fid);
  bytes = stat (f).size;
  unwind_protect
    printf ("\ntext_slice, %d x %d table written with %s, %.1f MB (ratio = peer time / ours)\n", ...
            R, C, fmt, bytes / 1e6);
    bench_row ();
    t0 = tic (); D = dlmread (f, " "); t_dlm = toc (t0);
    [has_np, t_np, np_peak] = numpy_peer ("numeric", f);
    all_r = 1:R; all_c = 1:C;
    if (! isequal (text_slice (f, all_r, all_c), D))
      error ("text_slice_bench: results differ from dlmread");
    endif
    clear D;

    t = bench_time (@() text_slice (f, R, 1), 1);
    bench_row ("skip to the last line, one value", t, t_dlm, "dlmread (whole file)", bytes, "B");
    t = bench_time (@() text_slice (f, all_r, all_c), 2);
    bench_row ("every value", t, t_dlm, "dlmread", bytes, "B");
    if (has_np)
      bench_row ("every value", t, t_np, "numpy loadtxt", bytes, "B");
    endif
    t = bench_time (@() text_slice (f, 1:10:R, all_c), 1);
    bench_row ("every 10th line, every value", t, t_dlm, "dlmread, then index", bytes, "B");
    t = bench_time (@() text_slice (f, all_r, 1:100:C), 1);
    bench_row ("every line, every 100th value", t, t_dlm, "dlmread, then index", bytes, "B");

    ours_peak = peak_memory (mex_dir, sprintf ("x = text_slice ('%s', 1:%d, 1:%d)", f, R, C));
    dlm_peak = peak_memory (mex_dir, sprintf ("D = dlmread ('%s', ' ')", f));
    printf ("peak memory, every value: ours %.1f MB (result %.1f MB), dlmread %.1f MB, numpy %.1f MB\n", ...
            ours_peak / 1024, 8 * R * C / 2^20, dlm_peak / 1024, np_peak / 1024);
  unwind_protect_cleanup
    delete (f);
  end_unwind_protect
endfor
