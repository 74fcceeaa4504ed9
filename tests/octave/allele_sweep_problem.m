## [X, genotype, coef, W, Param] = allele_sweep_problem (t)
## Case t of the sweeps against the vectorised derivations: isSame in every
## third case, 1 to 4 paternal and 0 to 4 maternal candidates, nDim 1 to 3,
## 40 + t SNPs, drawn by allele_problem.
function [X, g, coef, W, P] = allele_sweep_problem (t)
  same = mod (t, 3) == 0;
  nP = 1 + mod (t, 4);
  nM = nP * same + (1 - same) * mod (t, 5);
  [X, g, coef, W, P] = allele_problem (40 + t, 1 + mod (t, 3), nP, nM, same);
endfunction
