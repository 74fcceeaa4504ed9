## [X, g, coef, W, P] = allele_precedence_problem ()
## The valid call the genotype modules' message tests vary: 3 SNPs of
## genotypes 0, 1, 2, nDim 2, two candidates each side, equal weights.
function [X, g, coef, W, P] = allele_precedence_problem ()
  X = zeros (2, 4); g = [0; 1; 2];
  coef = struct ("A", ones (3, 2), "B", zeros (3, 1));
  W = ones (4, 3) / 4;
  P = struct ("nSnp", 3, "nDim", 2, "nPaternal", 2, "nMaternal", 2, "isSame", 0);
endfunction
