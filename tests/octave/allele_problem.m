## [X, genotype, coef, W, Param] = allele_problem (nSnp, nDim, nP, nM, isSame)
## A random valid argument set of allele_cost and allele_slope: candidates
## and coefficients from randn, genotypes 0 to 2, weights whose columns sum
## to one. Draws from the current rand and randn states, in a fixed order,
## so that a caller that seeds them gets the same problem every time.
function [X, g, coef, W, P] = allele_problem (nSnp, nDim, nP, nM, same)
  nCols = nP + (1 - same) * nM;
  X = randn (nDim, nCols);
  g = randi ([0 2], nSnp, 1);
  coef = struct ("A", randn (nSnp, nDim), "B", randn (nSnp, 1));
  W = rand (nP * nM, nSnp);
  W = W ./ sum (W, 1);
  P = struct ("nSnp", nSnp, "nDim", nDim, "nPaternal", nP, "nMaternal", nM, "isSame", same);
endfunction
