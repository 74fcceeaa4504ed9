## [G, H] = allele_slope_vectorised (X, genotype, coef, W, Param)
## Gradient and Hessian of the allele_cost objective as vectorised Octave
## code: derivatives with respect to q for every SNP and slot (pairs as one
## nSnp x nPaternal x nMaternal array), then G = A' * dq per slot and every
## Hessian block from one product of the row outer products A(i,:)'A(i,:)
## with the second derivatives. Derived here from h = fp + fm - 2 fp fm; an
## independent check for the tests and the peer of the benchmark.
function [G, H] = allele_slope_vectorised (X, genotype, coef, W, Param)
  nP = fix (Param.nPaternal);
  nM = fix (Param.nMaternal);
  nDim = fix (Param.nDim);
  nSnp = fix (Param.nSnp);
  S = nP + nM;
  N = S * nDim;
  A = coef.A;
  [Xp, Xm, b, W3, r, c, g] = allele_vectorised_layout (X, genotype, coef, W, Param);
  fp = 1 ./ (1 + exp (-(A * Xp + b)));
  fm = 1 ./ (1 + exp (-(A * Xm + b)));

  ## Homozygous: -w ln f (g = 2) or -w ln(1 - f) (g = 0); f' = f (1 - f).
  dp = zeros (nSnp, nP);
  dm = zeros (nSnp, nM);
  hom = g == 0 | g == 2;
  two = g == 2;
  dp(hom, :) = r(hom, :) .* fp(hom, :);
  dm(hom, :) = c(hom, :) .* fm(hom, :);
  dp(two, :) -= r(two, :);
  dm(two, :) -= c(two, :);

  ## Heterozygous: -w ln h with h_j = v_j s_k, h_jj = v_j s_j s_k, h_jk = -2 v_j v_k,
  ## v = f (1 - f), s = 1 - 2 f.
  h1 = g == 1;
  nH = nnz (h1);
  Fp = fp(h1, :);
  Fm = reshape (fm(h1, :), nH, 1, nM);
  Vp = Fp .* (1 - Fp);
  Vm = Fm .* (1 - Fm);
  Sp = 1 - 2 * Fp;
  Sm = 1 - 2 * Fm;
  h = Fp + Fm - 2 * Fp .* Fm;
  Wh = permute (W3(:, :, h1), [3 1 2]);
  hj = Vp .* Sm;
  hk = Vm .* Sp;
  dp(h1, :) += reshape (sum (-Wh .* hj ./ h, 3), nH, nP);
  dm(h1, :) += reshape (sum (-Wh .* hk ./ h, 2), nH, nM);
  G = reshape ([A' * dp, A' * dm], N, 1);
  if (nargout < 2)
    return;
  endif

  ddp = hom .* r .* fp .* (1 - fp);
  ddm = hom .* c .* fm .* (1 - fm);
  ddp(h1, :) += reshape (sum (-Wh .* (Vp .* Sp .* Sm ./ h - hj .^ 2 ./ h .^ 2), 3), nH, nP);
  ddm(h1, :) += reshape (sum (-Wh .* (Vm .* Sm .* Sp ./ h - hk .^ 2 ./ h .^ 2), 2), nH, nM);
  cross = zeros (nSnp, nP * nM);
  cross(h1, :) = reshape (-Wh .* (-2 * Vp .* Vm ./ h - hj .* hk ./ h .^ 2), nH, nP * nM);
  AA = reshape (reshape (A, nSnp, nDim, 1) .* reshape (A, nSnp, 1, nDim), nSnp, nDim ^ 2);
  T = zeros (nDim ^ 2, S * S);
  T(:, (0:S-1) * S + (1:S)) = AA' * [ddp, ddm];
  [j, k] = ndgrid (1:nP, 1:nM);
  C = AA' * cross;
  T(:, j(:) + (nP + k(:) - 1) * S) = C;
  T(:, nP + k(:) + (j(:) - 1) * S) = C;
  H = reshape (permute (reshape (T, nDim, nDim, S, S), [1 3 2 4]), N, N);
endfunction
