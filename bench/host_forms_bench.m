## The two Octave forms of the same modules, timed in one run: the MEX form
## (build/mex; Octave copies every array a MEX module returns) against the
## Octave-native form (build/oct; results made as Octave arrays and written
## in place), on calls with large results and on one small call. The MEX
## files are called under names of their own (<name>_mex), so that both
## forms are loaded at once. Ratio = MEX time / native time.
oct_dir = fileparts (which ("lse_combine"));
mex_dir = fullfile (oct_dir, "..", "mex");
if (! exist (fullfile (oct_dir, "lse_combine.oct"), "file") || ! exist (fullfile (mex_dir, "lse_combine.mex"), "file"))
  error ("host_forms_bench: needs build/oct on the path and build/mex beside it");
endif
d = tempname ();  mkdir (d);

function hmm_smooth4 (f, Em, St, Ev, n, T)
  [~, ~, ~, ~] = f (Em, St, Ev, n, T);
endfunction

function hmm_smooth1 (f, Em, St, Ev, n, T)
  [~] = f (Em, St, Ev, n, T);
endfunction

function calls (f, k)
  for i = 1:k
    f (0, 0);
  endfor
endfunction

unwind_protect
  for name = {"lse_combine", "hmm_smooth", "text_slice", "bits_slice", "bed_slice"}
    copyfile (fullfile (mex_dir, [name{1} ".mex"]), fullfile (d, [name{1} "_mex.mex"]));
  endfor
  addpath (d);
  mx = @(name) str2func ([name "_mex"]);
  printf ("Octave-native vs MEX form of the same modules (ratio = MEX time / native time)\n");
  printf ("%-38s %11s %11s %14s  %-28s %8s\n", "case", "native [ms]", "MEX [ms]", ...
          "native rate", "", "ratio");
  row = @(label, t_nat, t_mex, work, unit) bench_row (label, t_nat, t_mex, "", work, unit);
  same = @(a, b) isequal (class (a), class (b)) && isequal (size (a), size (b)) ...
                 && isequal (typecast (double (a(:)), "uint64"), typecast (double (b(:)), "uint64"));

  n = 1e7;
  randn ("seed", 1);
  x = randn (1, n);  y = randn (1, n);
  assert (same (lse_combine (x, y), mx ("lse_combine") (x, y)));
  row ("lse_combine(x, y), 1e7 pairs", bench_time (@() lse_combine (x, y)), ...
       bench_time (@() mx ("lse_combine") (x, y)), n, "elem");
  row ("lse_combine(x, c), 1e7", bench_time (@() lse_combine (x, 0.5)), ...
       bench_time (@() mx ("lse_combine") (x, 0.5)), n, "elem");
  clear y;

  ## Four n x T tables out: posteriors, then forward and backward.
  ns = 4;  T = 1e6;
  rand ("seed", 2);
  Em = rand (ns, T); St = rand (ns, 2 * ns); Ev = rand (T - 1, 2);
  [p1, z1, a1, b1] = hmm_smooth (Em, St, Ev, ns, T);
  [p2, z2, a2, b2] = mx ("hmm_smooth") (Em, St, Ev, ns, T);
  assert (same (p1, p2) && same (z1, z2) && same (a1, a2) && same (b1, b2));
  clear p1 a1 b1 p2 a2 b2;
  row (sprintf ("hmm_smooth n = %d, T = %g, 4 outputs", ns, T), ...
       bench_time (@() hmm_smooth4 (@hmm_smooth, Em, St, Ev, ns, T)), ...
       bench_time (@() hmm_smooth4 (mx ("hmm_smooth"), Em, St, Ev, ns, T)), ns * T, "cell");
  row (sprintf ("hmm_smooth n = %d, T = %g, posteriors", ns, T), ...
       bench_time (@() hmm_smooth1 (@hmm_smooth, Em, St, Ev, ns, T)), ...
       bench_time (@() hmm_smooth1 (mx ("hmm_smooth"), Em, St, Ev, ns, T)), ns * T, "cell");
  clear Em St Ev;

  ## A 2000 x 2000 text matrix read whole (a 32 MB result).
  f = fullfile (d, "m.txt");
  text_dump (floor (10 * rand (2000, 2000)), f, " %g");
  assert (same (text_slice (f, 1:2000, 1:2000), mx ("text_slice") (f, 1:2000, 1:2000)));
  row ("text_slice 2000 x 2000, every value", bench_time (@() text_slice (f, 1:2000, 1:2000)), ...
       bench_time (@() mx ("text_slice") (f, 1:2000, 1:2000)), 4e6, "value");

  ## A packed 10000 x 8000 table unpacked whole (an 80 MB uint8 result).
  P = uint8 (floor (256 * rand (10000, 1000)));
  assert (same (bits_slice (P, 1:10000, 1:8000), mx ("bits_slice") (P, 1:10000, 1:8000)));
  row ("bits_slice 10000 x 8000, every value", bench_time (@() bits_slice (P, 1:10000, 1:8000)), ...
       bench_time (@() mx ("bits_slice") (P, 1:10000, 1:8000)), 8e7, "value");
  clear P;

  ## plink's dummy study of 2000 samples x 10000 SNPs (a 160 MB result).
  if (system ("command -v plink1.9 > /dev/null 2>&1") == 0)
    system (sprintf ("plink1.9 --dummy 2000 10000 0.02 acgt --seed 1 --make-bed --out %s > /dev/null 2>&1", ...
                     fullfile (d, "g")));
    bed = fullfile (d, "g.bed");
    assert (isequaln (bed_slice (bed, 1:2000, 1:10000), mx ("bed_slice") (bed, 1:2000, 1:10000)));
    row ("bed_slice 2000 x 10000, every cell", bench_time (@() bed_slice (bed, 1:2000, 1:10000)), ...
         bench_time (@() mx ("bed_slice") (bed, 1:2000, 1:10000)), 2e7, "cell");
  else
    printf ("(plink1.9 not found: bed_slice row skipped)\n");
  endif

  ## The call itself: 1000 calls with a 1 x 1 result each.
  row ("lse_combine(0, 0), 1000 calls", bench_time (@() calls (@lse_combine, 1000)), ...
       bench_time (@() calls (mx ("lse_combine"), 1000)), 1000, "call");
unwind_protect_cleanup
  rmpath (d);
  confirm_recursive_rmdir (false, "local");
  rmdir (d, "s");
end_unwind_protect
