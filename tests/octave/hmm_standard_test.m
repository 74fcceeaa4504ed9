## hmm_path and hmm_posterior (and hmm_standard_inputs under them) against
## references that share no code with them: every path of small models
## enumerated, a scaled forward-backward pass written here, and the
## statistics package's hmmviterbi where its definition is the same.

## Every state path of a small model: the best one and its log weight
## (second best too, to know the best is unique), the posteriors and the
## log-likelihood. p0 is the distribution of the first state.
%!function [best, lbest, lsecond, post, logp] = brute_force (seq, TRANS, EMIS, p0)
%!  N = rows (TRANS); L = numel (seq);
%!  lw = zeros (N ^ L, 1); S = zeros (N ^ L, L);
%!  for k = 0:N^L - 1
%!    s = mod (floor (k ./ N .^ (0:L-1)), N) + 1;
%!    w = log (p0(s(1))) + log (EMIS(s(1), seq(1)));
%!    for t = 2:L
%!      w = w + log (TRANS(s(t-1), s(t))) + log (EMIS(s(t), seq(t)));
%!    endfor
%!    lw(k + 1) = w; S(k + 1, :) = s;
%!  endfor
%!  [sorted, order] = sort (lw, "descend");
%!  best = S(order(1), :); lbest = sorted(1); lsecond = sorted(min (2, end));
%!  m = max (lw);
%!  if (m == -Inf)
%!    logp = -Inf; post = NaN (N, L);
%!    return;
%!  endif
%!  logp = m + log (sum (exp (lw - m)));
%!  post = zeros (N, L);
%!  for t = 1:L
%!    for i = 1:N
%!      post(i, t) = sum (exp (lw(S(:, t) == i) - logp));
%!    endfor
%!  endfor
%!endfunction

## MATLAB's hmmdecode as its documentation defines it: forward and
## backward sums rescaled at every position, log P(seq) the sum of the
## logs of the scales.
%!function [post, logp] = scaled_forward_backward (seq, TRANS, EMIS, p0)
%!  N = rows (TRANS); L = numel (seq);
%!  f = zeros (N, L); b = ones (N, L); c = zeros (1, L);
%!  f(:, 1) = p0(:) .* EMIS(:, seq(1));
%!  c(1) = sum (f(:, 1)); f(:, 1) /= c(1);
%!  for t = 2:L
%!    f(:, t) = (TRANS' * f(:, t-1)) .* EMIS(:, seq(t));
%!    c(t) = sum (f(:, t)); f(:, t) /= c(t);
%!  endfor
%!  for t = L-1:-1:1
%!    b(:, t) = TRANS * (EMIS(:, seq(t+1)) .* b(:, t+1)) / c(t+1);
%!  endfor
%!  post = f .* b;
%!  logp = sum (log (c));
%!endfunction

%!function M = random_stochastic (r, c, zeros_too)
%!  M = rand (r, c) .^ 2;
%!  if (zeros_too)
%!    M(rand (r, c) < 0.2) = 0;
%!    M(:, 1) += 0.05;           # no row all zero
%!  endif
%!  M = M ./ sum (M, 2);
%!endfunction

## Small models of every shape, with zeros in TRANS, EMIS and the start:
## the path is the brute-force best to the bit (where that is unique), the
## log-probabilities and posteriors agree to 1e-12.
%!test
%! rand ("seed", 5);
%! checked = 0;
%! for trial = 1:120
%!   N = 2 + mod (trial, 2); M = 2 + mod (trial, 3); L = 1 + mod (trial, 6);
%!   TRANS = random_stochastic (N, N, trial > 60);
%!   EMIS = random_stochastic (N, M, mod (trial, 4) == 0);
%!   seq = randi (M, 1, L);
%!   opts = {};
%!   p0 = TRANS(1, :);
%!   if (mod (trial, 3) == 0)
%!     p0 = random_stochastic (1, N, trial > 90);
%!     opts = {"Start", p0};
%!   endif
%!   [best, lbest, lsecond, bpost, blogp] = brute_force (seq, TRANS, EMIS, p0);
%!   [path, logp] = hmm_path (seq, TRANS, EMIS, opts{:});
%!   [post, logq] = hmm_posterior (seq, TRANS, EMIS, opts{:});
%!   where = sprintf ("trial %d (N %d, M %d, L %d)", trial, N, M, L);
%!   assert (size (path), [1 L]);
%!   assert (size (post), [N L]);
%!   if (isinf (blogp))
%!     assert (logp == -Inf && logq == -Inf, where);
%!     assert (all (isnan (post(:))), where);
%!     continue;
%!   endif
%!   if (lbest - lsecond > 1e-9)
%!     assert (isequal (path, best), where);
%!     checked++;
%!   endif
%!   assert (logp, lbest, 1e-12 * max (1, abs (lbest)));
%!   assert (logq, blogp, 1e-12 * max (1, abs (blogp)));
%!   assert (post, bpost, 1e-12);
%! endfor
%! assert (checked > 90);

## Where the brute force is exact (probabilities 0 and 1 only, so every log
## is 0 or -Inf), the results are its bits.
%!test
%! TRANS = [0 1 0; 0 0 1; 1 0 0];           # a cycle 1 -> 2 -> 3 -> 1
%! EMIS = [1 0; 0 1; 1 0];
%! seq = [2 1 1 2 1 1 2];                    # from state 1: states 2 3 1 2 ...
%! [path, logp] = hmm_path (seq, TRANS, EMIS);
%! [post, logq] = hmm_posterior (seq, TRANS, EMIS);
%! assert (path, [2 3 1 2 3 1 2]);
%! assert (logp, 0); assert (logq, 0);
%! want = zeros (3, 7); want(sub2ind ([3 7], path, 1:7)) = 1;
%! assert (post, want);
%! ## An explicit start with one certain state.
%! [path, logp] = hmm_path ([1 2 1], TRANS, EMIS, "Start", [0 0 1]);
%! assert (logp, -Inf);                      # state 1 never emits 2
%! [path, logp] = hmm_path ([1 1 2], TRANS, EMIS, "Start", [0 0 1]);
%! assert (path, [3 1 2]); assert (logp, 0);

## Long sequences: a scaled forward-backward pass (MATLAB's way) agrees,
## and the log-likelihood stays finite where the plain product of
## probabilities underflows to 0.
%!test
%! rand ("seed", 11);
%! for N = [2 4]
%!   TRANS = random_stochastic (N, N, false);
%!   EMIS = random_stochastic (N, 5, false);
%!   seq = randi (5, 1, 4000);
%!   [post, logp] = hmm_posterior (seq, TRANS, EMIS);
%!   [spost, slogp] = scaled_forward_backward (seq, TRANS, EMIS, TRANS(1, :));
%!   ## Log-domain sums carry an absolute error of some ulps of |logp| into
%!   ## every posterior: the tolerance grows with the length.
%!   assert (logp, slogp, 1e-12 * abs (slogp));
%!   assert (post, spost, 1e-12 * abs (slogp));
%!   assert (isfinite (logp) && logp < -1000);
%!   [path, lpath] = hmm_path (seq, TRANS, EMIS);
%!   assert (isfinite (lpath) && lpath <= logp);
%!   assert (all (path >= 1 & path <= N));
%!   ## The path's log weight, summed here from the model: LOGP is its value.
%!   w = log (TRANS(1, path(1))) + log (EMIS(path(1), seq(1)));
%!   for t = 2:numel (seq)
%!     w = w + log (TRANS(path(t-1), path(t))) + log (EMIS(path(t), seq(t)));
%!   endfor
%!   assert (lpath, w, 1e-12 * abs (w));
%! endfor
%! ## Plain products underflow: the reason for the log domain.
%! assert (prod (max (EMIS(:, seq), [], 1)), 0);

## The statistics package's hmmviterbi starts in state 1 as MATLAB's does,
## but adds max_k log TRANS(s_L, k) after the last symbol. Where every row
## of TRANS has the same largest entry that term is the same for every
## last state and the paths agree; where it is not, its path can end in
## another state, and hmm_path keeps the brute-force best.
%!test
%! have = ! isempty (pkg ("list", "statistics"));
%! if (have)
%!   warning ("off", "all", "local");
%!   pkg load statistics
%!   rand ("seed", 17);
%!   for trial = 1:40
%!     N = 2 + mod (trial, 3); M = 3;
%!     TRANS = zeros (N);
%!     for i = 1:N                     # 0.5 in one place, the rest below it
%!       j = randi (N); r = rand (1, N - 1);
%!       TRANS(i, j) = 0.5; TRANS(i, setdiff (1:N, j)) = 0.5 * r / sum (r);
%!     endfor
%!     EMIS = random_stochastic (N, M, false);
%!     seq = randi (M, 1, 30);
%!     assert (isequal (hmm_path (seq, TRANS, EMIS), hmmviterbi (seq, TRANS, EMIS)), ...
%!             sprintf ("trial %d", trial));
%!   endfor
%!   ## Where rows differ in their largest entry: the last state differs.
%!   TRANS = [0.5 0.5; 0.01 0.99];
%!   EMIS = [0.7 0.3; 0.4 0.6];
%!   seq = [1 1 1];
%!   [best, lbest] = brute_force (seq, TRANS, EMIS, TRANS(1, :));
%!   ours = hmm_path (seq, TRANS, EMIS);
%!   assert (ours, best);
%!   assert (ours, [1 1 1]);
%!   assert (hmmviterbi (seq, TRANS, EMIS), [2 2 2]);
%! endif

## Symbols by name, the start, empty sequences, and impossible data.
%!test
%! TRANS = [0.7 0.3; 0.4 0.6]; EMIS = [0.5 0.4 0.1; 0.1 0.3 0.6];
%! num = [3 1 2 2 3];
%! [p1, l1] = hmm_path (num, TRANS, EMIS);
%! [p2, l2] = hmm_path ({"c", "a", "b", "b", "c"}, TRANS, EMIS, "Symbols", {"a", "b", "c"});
%! [p3, l3] = hmm_path ("cabbc", TRANS, EMIS, "Symbols", "abc");
%! [p4, l4] = hmm_path ([30 10 20 20 30], TRANS, EMIS, "symbols", [10 20 30]);
%! assert (isequal (p1, p2, p3, p4) && isequal (l1, l2, l3, l4));
%! [q1, m1] = hmm_posterior (num, TRANS, EMIS, "Start", [0.5 0.5]);
%! [q2, m2] = hmm_posterior ("cabbc", TRANS, EMIS, "Symbols", "abc", "Start", [0.5; 0.5]);
%! assert (isequal (q1, q2) && isequal (m1, m2));
%! [path, logp] = hmm_path ([], TRANS, EMIS);
%! assert (size (path), [1 0]); assert (logp, 0);
%! [post, logp] = hmm_posterior (zeros (1, 0), TRANS, EMIS);
%! assert (size (post), [2 0]); assert (logp, 0);
%! ## No state emits symbol 3: no path is possible.
%! E0 = [0.5 0.5 0; 0.2 0.8 0];
%! [path, logp] = hmm_path ([1 3 2], TRANS, E0);
%! assert (logp, -Inf); assert (size (path), [1 3]);
%! [post, logp] = hmm_posterior ([1 3 2], TRANS, E0);
%! assert (logp, -Inf); assert (all (isnan (post(:))));

## Refusals, each with its identifier.
%!test
%! T2 = [0.9 0.1; 0.2 0.8]; E2 = [0.5 0.5; 0.1 0.9];
%! cases = {
%!   {[1 2], [0.5 0.5], E2},                 "hmm_standard_inputs:badTrans"
%!   {[1 2], [0.9 0.1; 0.2 0.8; 0 1], E2},    "hmm_standard_inputs:badTrans"
%!   {[1 2], [1.5 -0.5; 0.2 0.8], E2},        "hmm_standard_inputs:badTrans"
%!   {[1 2], T2, [0.5 0.5]},                  "hmm_standard_inputs:badEmis"
%!   {[1 2], T2, [NaN 1; 0 1]},               "hmm_standard_inputs:badEmis"
%!   {[1 3], T2, E2},                         "hmm_standard_inputs:badSymbol"
%!   {[1 1.5], T2, E2},                       "hmm_standard_inputs:badSymbol"
%!   {[0 1], T2, E2},                         "hmm_standard_inputs:badSymbol"
%!   {{"a", "z"}, T2, E2, "Symbols", {"a", "b"}}, "hmm_standard_inputs:badSymbol"
%!   {[1 2], T2, E2, "Symbols", {"a"}},       "hmm_standard_inputs:badSymbols"
%!   {[1 2], T2, E2, "Start", [1 0 0]},       "hmm_standard_inputs:badStart"
%!   {[1 2], T2, E2, "Start", [2 -1]},        "hmm_standard_inputs:badStart"
%!   {[1 2], T2, E2, "Statenames", {"x", "y"}}, "hmm_standard_inputs:badOption"
%!   {[1 2], T2, E2, "Start"},                "hmm_standard_inputs:badOption"
%! };
%! for f = {@hmm_path, @hmm_posterior}
%!   for k = 1:rows (cases)
%!     try
%!       f{1} (cases{k, 1}{:});
%!       error ("case %d: no error", k);
%!     catch err
%!       assert (err.identifier, cases{k, 2}, sprintf ("%s case %d: %s", func2str (f{1}), k, err.message));
%!     end_try_catch
%!   endfor
%! endfor
