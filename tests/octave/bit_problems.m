## [NAMES, VALUES] = bit_problems ()
## Results of the numeric modules on problems large enough that a change
## of the order of operations or of contraction into FMA would show in the
## last bits. Inputs come from sin and cos of whole numbers (fixed by the C
## library), so every build of the same sources gives the same bits.
function [names, values] = bit_problems ()
  names = {};
  values = {};
  function add (name, v)
    names{end+1} = name;
    values{end+1} = v(:);
  endfunction
  u = @(n, k) 0.5 + 0.45 * sin ((1:n)' * k + k);
  add ("lse_combine fold", lse_combine (10 * sin (1:257)));
  add ("lse_combine pairs", lse_combine (reshape (5 * sin (1:60), 6, 10), reshape (5 * cos (1:60), 6, 10)));
  add ("lse_combine scalar", lse_combine (3 * sin (1:33), 0.25));
  nSnp = 97; nDim = 2;
  P = struct ("nSnp", nSnp, "nDim", nDim, "nPaternal", 2, "nMaternal", 3, "isSame", 0);
  C = struct ("A", reshape (sin (1:nSnp * nDim), nSnp, nDim), "B", 0.3 * cos (1:nSnp)');
  X = reshape (cos ((1:nDim * 5) * 0.7), nDim, 5);
  G = mod (1:nSnp, 3);
  W = reshape (u (6 * nSnp, 0.37), 6, nSnp);
  add ("allele_cost", allele_cost (X, G, C, W, P));
  [g, H] = allele_slope (X, G, C, W, P);
  add ("allele_slope gradient", g);
  add ("allele_slope hessian", H);
  n = 4; T = 41;
  Em = reshape (u (n * T, 0.91), n, T);
  St = reshape (u (n * 2 * n, 1.3), n, 2 * n) .* (sin ((1:n)' * (1:2 * n)) > -0.3);
  Ev = reshape (u ((T - 1) * 2, 0.53), T - 1, 2);
  [post, logZ, alpha, beta] = hmm_smooth (Em, St, Ev, n, T);
  add ("hmm_smooth posteriors", post);
  add ("hmm_smooth logZ", logZ);
  add ("hmm_smooth alpha", alpha);
  add ("hmm_smooth beta", beta);
  [path, score] = hmm_decode (Em, St, Ev, n, T);
  add ("hmm_decode path", path);
  add ("hmm_decode score", score);
  [~, logZ_log] = hmm_smooth (log (Em), St, log (Ev), n, T, 1);
  add ("hmm_smooth log mode", logZ_log);
endfunction
