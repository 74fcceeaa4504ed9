## [Xp, Xm, b, W3, r, c, g] = allele_vectorised_layout (X, genotype, coef, W, Param)
## The argument layout of allele_cost and allele_slope read as whole
## matrices, for their vectorised derivations: the paternal and maternal
## candidates (nDim x nPaternal and nDim x nMaternal; with isSame the
## maternal ones are the paternal columns), the offsets B as a column, the
## weights as an nPaternal x nMaternal x nSnp array with their sums over
## maternal (r, nSnp x nPaternal) and paternal (c, nSnp x nMaternal)
## candidates, and the genotypes truncated.
function [Xp, Xm, b, W3, r, c, g] = allele_vectorised_layout (X, genotype, coef, W, Param)
  nP = fix (Param.nPaternal);
  nM = fix (Param.nMaternal);
  nDim = fix (Param.nDim);
  nSnp = fix (Param.nSnp);
  X = reshape (X, nDim, []);
  Xp = X(:, 1:nP);
  if (fix (Param.isSame) != 0)
    Xm = X(:, 1:nM);
  else
    Xm = X(:, nP + (1:nM));
  endif
  b = coef.B(:);
  W3 = reshape (W, nP, nM, nSnp);
  r = reshape (sum (W3, 2), nP, nSnp).';
  c = reshape (sum (W3, 1), nM, nSnp).';
  g = fix (genotype(:));
endfunction
