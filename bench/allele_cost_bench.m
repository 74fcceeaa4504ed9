## allele_cost against the vectorised Octave code a user would otherwise
## write for the same objective (tests/octave/allele_cost_vectorised.m).
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "..", "tests", "octave"));

printf ("allele_cost (ratio = vectorised Octave time / ours)\n");
bench_row ();
for c = {[1e4 2 4 4], [1e5 2 16 16]}
  s = c{1};
  randn ("seed", 1); rand ("seed", 1);
  [X, g, coef, W, P] = allele_problem (s(1), s(2), s(3), s(4), 0);
  ours = allele_cost (X, g, coef, W, P);
  peer = allele_cost_vectorised (X, g, coef, W, P);
  if (abs (ours - peer) > 1e-9 * abs (peer))
    error ("allele_cost_bench: results differ: %.17g vs %.17g", ours, peer);
  endif
  t_ours = bench_time (@() allele_cost (X, g, coef, W, P));
  t_peer = bench_time (@() allele_cost_vectorised (X, g, coef, W, P));
  bench_row (sprintf ("nSnp %g, nDim %d, %dx%d candidates", s), t_ours, t_peer, ...
             "allele_cost_vectorised", 1, "calls");
endfor
