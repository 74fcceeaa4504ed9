## total = allele_cost_vectorised (X, genotype, coef, W, Param)
## The objective of allele_cost written as vectorised Octave code, the way a
## user would write it without the module: whole-matrix products for q, the
## softplus ln(1 + e^x) in its stable form, and the heterozygous pair terms
## as one nSnp x nPaternal x nMaternal array. An independent derivation for
## the tests and the peer of the benchmark.
function total = allele_cost_vectorised (X, genotype, coef, W, Param)
  nM = fix (Param.nMaternal);
  [Xp, Xm, b, W3, r, c, g] = allele_vectorised_layout (X, genotype, coef, W, Param);
  Qp = coef.A * Xp + b;
  Qm = coef.A * Xm + b;
  sp = @(x) max (x, 0) + log1p (exp (-abs (x)));

  h0 = g == 0;
  h2 = g == 2;
  h1 = g == 1;
  total = sum (sum (r(h0, :) .* sp (Qp(h0, :)))) + sum (sum (c(h0, :) .* sp (Qm(h0, :)))) ...
          + sum (sum (r(h2, :) .* sp (-Qp(h2, :)))) + sum (sum (c(h2, :) .* sp (-Qm(h2, :))));

  ## ln h = ln(f_p (1 - f_m) + (1 - f_p) f_m), from ln f = -sp(-q), ln(1 - f) = -sp(q).
  nH = nnz (h1);
  lfp = -sp (-Qp(h1, :));
  l1p = -sp (Qp(h1, :));
  lfm = reshape (-sp (-Qm(h1, :)), nH, 1, nM);
  l1m = reshape (-sp (Qm(h1, :)), nH, 1, nM);
  a = lfp + l1m;
  z = l1p + lfm;
  lh = max (a, z) + log1p (exp (-abs (a - z)));
  Wh = permute (W3(:, :, h1), [3 1 2]);
  total -= sum (Wh(:) .* lh(:));
endfunction
