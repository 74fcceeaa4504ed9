## problems = allele_bench_problems ()
## The problems both genotype benches time, the same for each (seeded), as
## structs with fields X, g, coef, W, P and a label naming their size.
function problems = allele_bench_problems ()
  problems = struct ("X", {}, "g", {}, "coef", {}, "W", {}, "P", {}, "label", {});
  for c = {[1e5 2 1 1], [1e4 2 4 4], [1e5 2 16 16]}
    s = c{1};
    randn ("seed", 1); rand ("seed", 1);
    [X, g, coef, W, P] = allele_problem (s(1), s(2), s(3), s(4), 0);
    label = sprintf ("nSnp %g, nDim %d, %dx%d candidates", s);
    problems(end+1) = struct ("X", X, "g", g, "coef", coef, "W", W, "P", P, "label", label);
  endfor
endfunction
