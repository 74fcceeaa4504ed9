## allele_cost against the vectorised Octave code a user would otherwise
## write for the same objective (tests/octave/allele_cost_vectorised.m).
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "..", "tests", "octave"));

printf ("allele_cost (ratio = vectorised Octave time / ours)\n");
bench_row ();
for pb = allele_bench_problems ()
  [X, g, coef, W, P] = deal (pb.X, pb.g, pb.coef, pb.W, pb.P);
  ours = allele_cost (X, g, coef, W, P);
  peer = allele_cost_vectorised (X, g, coef, W, P);
  if (abs (ours - peer) > 1e-9 * abs (peer))
    error ("allele_cost_bench: results differ: %.17g vs %.17g", ours, peer);
  endif
  t_ours = bench_time (@() allele_cost (X, g, coef, W, P));
  t_peer = bench_time (@() allele_cost_vectorised (X, g, coef, W, P));
  bench_row (pb.label, t_ours, t_peer, "allele_cost_vectorised", 1, "calls");
endfor
