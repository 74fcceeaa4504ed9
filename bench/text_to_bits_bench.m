## text_to_bits on a generated 0/1 table of 1000 x 50000 (about 100 MB of
## text), against Octave's dlmread (and dlmread plus packing, what a user
## would write) and, where installed, numpy's loadtxt + packbits, all in
## this run. Reports MB/s of text, the ratio peer/ours and peak memory.
R = 1000;
C = 50000;
mex_dir = fileparts (which ("text_to_bits"));
f = [tempname() "_bits.txt"];
rand ("seed", 1);
fid = fopen (f, "w");
for i = 1:R
  line = [char("0" + (rand (1, C) > 0.5)); repmat(" ", 1, C)];
  line(end) = "\n";
  fwrite (fid, line(:)');
endfor
fclose (fid);
bytes = stat (f).size;
unwind_protect
  printf ("text_to_bits, %d x %d table, %.1f MB of text (ratio = peer time / ours)\n", ...
          R, C, bytes / 1e6);
  bench_row ();
  t_ours = bench_time (@() nthargout (1:3, @text_to_bits, f), 2);
  ## The peers take seconds: one timed run each.
  t0 = tic (); D = dlmread (f, " "); t_dlm = toc (t0);
  t0 = tic ();
  P = zeros (R, floor ((C - 1) / 8) + 1, "uint8");
  for b = 1:size (P, 2)
    cols = 8 * (b - 1) + 1:min (8 * b, C);
    P(:, b) = uint8 (D(:, cols) * (2 .^ (0:numel (cols) - 1))');
  endfor
  t_pack = toc (t0);
  [Q, RR, CC] = text_to_bits (f);
  if (! isequal (Q, P) || RR != R || CC != C)
    error ("text_to_bits_bench: results differ from dlmread + packing");
  endif
  clear D;
  bench_row ("both passes, end to end", t_ours, t_dlm, "dlmread", bytes, "B");
  bench_row ("both passes, end to end", t_ours, t_dlm + t_pack, "dlmread + packing", bytes, "B");
  [has_np, t_np, np_peak] = numpy_peer ("bits", f);
  if (has_np)
    bench_row ("both passes, end to end", t_ours, t_np, "numpy loadtxt+packbits", bytes, "B");
  else
    printf ("  (numpy not installed: no numpy peer)\n");
  endif
  ours_peak = peak_memory (mex_dir, sprintf ("[P, R, C] = text_to_bits ('%s')", f));
  dlm_peak = peak_memory (mex_dir, sprintf ("D = dlmread ('%s', ' ')", f));
  printf ("peak memory: ours %.1f MB (result %.1f MB), dlmread %.1f MB, numpy %.1f MB\n", ...
          ours_peak / 1024, R * (floor ((C - 1) / 8) + 1) / 2^20, dlm_peak / 1024, np_peak / 1024);
unwind_protect_cleanup
  delete (f);
end_unwind_protect

