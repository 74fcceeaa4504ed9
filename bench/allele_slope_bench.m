## allele_slope against the vectorised Octave code a user would otherwise
## write for the same derivatives (tests/octave/allele_slope_vectorised.m),
## for gradient and Hessian, and for the gradient alone.
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "..", "tests", "octave"));

printf ("allele_slope (ratio = vectorised Octave time / ours)\n");
bench_row ();
for pb = allele_bench_problems ()
  [X, g, coef, W, P] = deal (pb.X, pb.g, pb.coef, pb.W, pb.P);
  [G, H] = allele_slope (X, g, coef, W, P);
  [G2, H2] = allele_slope_vectorised (X, g, coef, W, P);
  if (max (abs (H(:) - H2(:))) > 1e-8 * max (abs (H2(:))))
    error ("allele_slope_bench: results differ");
  endif
  name = pb.label;
  t_ours = bench_time (@() bench_two_outputs (@allele_slope, X, g, coef, W, P));
  t_peer = bench_time (@() bench_two_outputs (@allele_slope_vectorised, X, g, coef, W, P));
  bench_row ([name ", G+H"], t_ours, t_peer, "allele_slope_vectorised", 1, "calls");
  t_ours = bench_time (@() allele_slope (X, g, coef, W, P));
  t_peer = bench_time (@() allele_slope_vectorised (X, g, coef, W, P));
  bench_row ([name ", G"], t_ours, t_peer, "allele_slope_vectorised", 1, "calls");
endfor
