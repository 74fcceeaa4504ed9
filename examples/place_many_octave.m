## Many individuals placed across Octave worker processes (octave-parallel's
## pararrayfun), bit-identical to the serial run. Each individual is an
## independent Newton run over allele_cost/allele_slope (place_individuals,
## both parents at one place); each worker reads its own rows of the
## genotype file with text_slice. (place_individuals (G, coef, "Workers", n)
## does the same for a matrix already in memory.) Run from the repository root after
## building:
##   octave-cli -q -H examples/place_many_octave.m
## Sizes and worker counts may be set first:
##   octave-cli -q -H --eval "n_ind = 2000; n_snp = 20000; workers = [1 2 4 8]; \
##                            run('examples/place_many_octave.m')"
## A signal that ends the run (TERM, HUP) leaves no octave-workspace dump
## (run() works in the examples' folder); the forked workers inherit this.
crash_dumps_octave_core (false);
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "..", "build", "oct"));
addpath (here);
pkg load parallel
if (! exist ("n_ind", "var")) n_ind = 60; endif
if (! exist ("n_snp", "var")) n_snp = 500; endif
if (! exist ("workers", "var")) workers = [1 2]; endif

folder = study_folder ("new");
unwind_protect
  write_study (folder, n_ind, n_snp);

  tic; serial = place_rows (folder, 1, n_ind, n_snp); t_serial = toc;
  printf ("%d individuals, %d SNPs; serial %.3f s\n", n_ind, n_snp, t_serial);
  printf ("%7s %9s %9s  same bits as serial\n", "workers", "seconds", "speed-up");
  all_same = true;
  for w = workers
    b = row_chunks (n_ind, 4 * w);
    tic;
    parts = pararrayfun (w, @(a, z) place_rows (folder, a, z, n_snp), b(:, 1), b(:, 2), ...
                         "UniformOutput", false, "VerboseLevel", 0);
    t = toc;
    placed = [parts{:}];
    same = same_bits (placed, serial);
    all_same = all_same && same;
    printf ("%7d %9.3f %9.2f  %s\n", w, t, t_serial / t, merge (same, "yes", "NO"));
  endfor
unwind_protect_cleanup
  study_folder ();
end_unwind_protect
report_same_bits (all_same);
