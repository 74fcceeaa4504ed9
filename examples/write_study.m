## write_study (folder, n_ind, n_snp): the study the scale-out examples place,
## written into folder: logistic allele frequencies over a 2-D map, the
## genotypes of n_ind individuals at n_snp SNPs (genotypes.txt) and the
## coefficients (coef_A.txt, coef_B.txt). The same seed every time, so that
## every run places the same individuals.
function write_study (folder, n_ind, n_snp)
  rand ("seed", 42); randn ("seed", 42);
  A = randn (n_snp, 2); B = 0.5 * randn (n_snp, 1);
  where = 2 * rand (n_ind, 2) - 1;
  f = 1 ./ (1 + exp (-(where * A' + B')));
  G = (rand (size (f)) < f) + (rand (size (f)) < f);
  text_dump (G, fullfile (folder, "genotypes.txt"), " %d");
  text_dump (A, fullfile (folder, "coef_A.txt"), "%.17g ");
  text_dump (B, fullfile (folder, "coef_B.txt"), "%.17g ");
endfunction
