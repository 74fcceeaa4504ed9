## hmm_decode in the real host: brute force over every state path,
## hmmviterbi of the statistics package on the same chain, ties, impossible
## endings, edge shapes, nlhs, messages and identifiers.

## The best path (0-based) and its log weight, by enumeration; unique is
## false when a second path comes within a relative 1e-9.
%!function [best, score, unique] = brute_force (Em, St, Ev)
%!  [n, T] = size (Em);
%!  w = zeros (1, n^T); paths = zeros (n^T, T);
%!  for code = 0:n^T-1
%!    s = mod (floor (code ./ n .^ (0:T-1)), n) + 1;
%!    p = Em(s(1), 1) / n;
%!    for t = 2:T
%!      A = hmm_step_matrix (St, Ev, t-1, n);
%!      p *= A(s(t-1), s(t)) * Em(s(t), t);
%!    endfor
%!    w(code+1) = p; paths(code+1, :) = s - 1;
%!  endfor
%!  [ws, order] = sort (w, "descend");
%!  best = paths(order(1), :); score = log (ws(1));
%!  unique = ws(2) < ws(1) * (1 - 1e-9);
%!endfunction

%!test
%! rand ("seed", 51);
%! checked = 0;
%! for n = [2 3]
%!   for T = [3 4]
%!     for K = [2 4]
%!       for rep = 1:5
%!         Em = 0.02 + 0.98 * rand (n, T);
%!         w = [0 1 2 -1 0.5 1];
%!         St = w(randi (numel (w), n, K * n));
%!         Ev = 0.02 + 0.98 * rand (T - 1, K);
%!         [best, score, unique] = brute_force (Em, St, Ev);
%!         if (! unique)
%!           continue;
%!         endif
%!         [path, s] = hmm_decode (Em, St, Ev, n, T);
%!         assert (path, best);
%!         assert (s, score, 1e-12 * abs (score));
%!         [path2, s2] = hmm_decode (log (Em), St, log (Ev), n, T, 1);
%!         assert (isequal (path2, path) && isequal (s2, s));
%!         checked++;
%!       endfor
%!     endfor
%!   endfor
%! endfor
%! assert (checked > 30);

## hmmviterbi of the statistics package: a homogeneous chain with transition
## matrix P, discrete emissions E and a symbol sequence. Here the chain is one
## event kind of probability e^-1 with weights -log P. hmmviterbi starts in
## its state 1 and adds max_k log A(x_T, k) at the end: a silent start state
## that moves uniformly into the n states, an absorbing end state reached
## from each of them with the same probability, and one extra symbol that
## only the end state emits make it find the same path.
%!test
%! warning ("off", "Octave:shadowed-function");
%! pkg load statistics
%! unwind_protect
%! rand ("seed", 52);
%! for n = [2 3 5]
%!   for rep = 1:4
%!     T = 40; M = 3;
%!     P = 0.05 + rand (n); P ./= sum (P, 2);
%!     E = 0.05 + rand (n, M); E ./= sum (E, 2);
%!     seq = randi (M, 1, T);
%!     Em = E(:, seq);
%!     St = [-log(P), zeros(n)];
%!     Ev = repmat ([exp(-1), 0.5], T - 1, 1);
%!     [path, score] = hmm_decode (Em, St, Ev, n, T);
%!     N = n + 2; c = 0.5;
%!     A = zeros (N);
%!     A(1, 2:n+1) = 1 / n;
%!     A(2:n+1, 2:n+1) = (1 - c) * P;
%!     A(2:n+1, N) = c;
%!     A(N, N) = 1;
%!     B = zeros (N, M + 1);
%!     B(1, :) = 1 / (M + 1);
%!     B(2:n+1, 1:M) = E;
%!     B(N, M + 1) = 1;
%!     v = hmmviterbi ([seq, M + 1], A, B);
%!     assert (v(end), N);
%!     assert (path, v(1:T) - 2);
%!     ## the score is the log weight of that path, computed here
%!     s = path + 1;
%!     lw = log (1 / n) + log (Em(s(1), 1));
%!     for t = 2:T
%!       lw += log (P(s(t-1), s(t))) + log (Em(s(t), t));
%!     endfor
%!     assert (score, lw, 1e-11 * abs (lw));
%!   endfor
%! endfor
%! unwind_protect_cleanup
%!   pkg unload statistics
%! end_unwind_protect

## Ties go to the lower state; nothing at or below -realmax is chosen.
%!test
%! [path, s] = hmm_decode (0.5 * ones (3, 4), ones (3, 6), 0.5 * ones (3, 2), 3, 4);
%! assert (path, [0 0 0 0]);
%! Em = [0.1 0.1 0.1 0.1; 0.5 0.5 0.3 0.4; 0.5 0.5 0.3 0.4];
%! assert (hmm_decode (Em, ones (3, 6), 0.5 * ones (3, 2), 3, 4), [1 1 1 1]);
%! [path, s] = hmm_decode ([0.2 0.1 0; 0.7 0.1 0; 0.1 0.8 0], [0 0 0 0 0 0; 2 0 0 0 0 0; 1 0 0 0 0 0], 0.5 * ones (2, 2), 3, 3);
%! assert (path(3), 0);
%! assert (path(2), 2);
%! assert (s, -realmax);
%! path = hmm_decode ([0.2 NaN 0.3; 0.7 0.1 0.3; 0.1 0.8 0.3], zeros (3, 6), 0.5 * ones (2, 2), 3, 3);
%! assert (all (ismember (path, 0:2)));

## One position; no states; outputs only as requested.
%!test
%! [path, s] = hmm_decode ([0.2; 0.5; 0.5], zeros (3, 12), zeros (0, 4), 3, 1);
%! assert (path, 1);
%! assert (s, log (1/3) + log (0.5));
%! [path, s] = hmm_decode (zeros (0, 4), zeros (0, 0), ones (3, 2), 0, 4);
%! assert (size (path), [1 4]);
%! assert (all (isnan (path)));
%! assert (s, -realmax);
%! hmm_decode ([0.2; 0.5], zeros (2, 4), zeros (0, 2), 2, 1);
%! p = hmm_decode ([0.2; 0.5], zeros (2, 4), zeros (0, 2), 2, 1);
%! assert (class (p), "double");
%! assert (p, 1);
%!error <Too many output parameters> [a, b, c] = hmm_decode ([0.5; 0.5], zeros (2, 4), zeros (0, 2), 2, 1)

## Refusals, in their order.
%!error <Too few input parameters, at least 5.> hmm_decode (1, 2, 3, 4)
%!error <Too few input parameters, at least 5.> [a, b, c] = hmm_decode (1, 2, 3, 4)
%!error <Too many output parameters> [a, b, c] = hmm_decode (1, 2, 3, 4, 5)
%!error <Input parameter dimension mismatch.> hmm_decode (ones (2, 3), ones (2, 6), ones (2, 3), 2, 3)
%!error <Input parameter dimension mismatch.> hmm_decode (ones (2, 3), ones (2, 4), ones (3, 2), 2, 3)
%!error <Inputs 1 to 3 must be real double matrices> hmm_decode (ones (2, 3), ones (2, 4), int32 (ones (2, 2)), 2, 3)
%!error <Inputs 1 to 3 must be real double matrices> hmm_decode (logical (ones (2, 3)), ones (2, 4), ones (2, 2), 2, 3)
%!error <Inputs 4 to 6 must be real numbers, not empty> hmm_decode (ones (2, 3), ones (2, 4), ones (2, 2), zeros (1, 0), 3)
%!error <Inputs 4 to 6 must lie in the signed 32-bit range> hmm_decode (ones (2, 3), ones (2, 4), ones (2, 2), 2, -Inf)
%!test
%! try
%!   hmm_decode (ones (2, 3), ones (2, 6), ones (2, 3), 2, 3);
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "hmm_decode:dimensionMismatch");
%!   assert (err.message, "hmm_decode: Input parameter dimension mismatch.");
%! end_try_catch

## A NaN that reaches the score (here a NaN emission at the first position)
## makes the score NaN; the path is the best of the candidates that are not
## NaN, which a zero probability in place of the NaN also gives.
%!test
%! Em = [NaN 2 3; 1 1 1]; St = [1 0 0 1; 0 1 1 0]; Ev = [0.9 0.1; 0.9 0.1];
%! [path, score] = hmm_decode (Em, St, Ev, 2, 3);
%! assert (isnan (score));
%! Em(1, 1) = 0;
%! assert (path, brute_force (Em, St, Ev));
%! ## the same model without the NaN: a finite score, the path of the brute force
%! Em(1, 1) = 0.5;
%! [path, score] = hmm_decode (Em, St, Ev, 2, 3);
%! [best, want] = brute_force (Em, St, Ev);
%! assert (path, best);
%! assert (score, want, 1e-12);
%! ## NaN in an event value that a positive weight reads
%! [~, score] = hmm_decode ([0.5 0.5 0.5; 0.5 0.5 0.5], St, [0.9 NaN; 0.9 0.1], 2, 3);
%! assert (isnan (score));
%! ## NaN under a weight of 0 is never read: the score stays finite (a
%! ## switch, with no positive weight, scores 0; the start log(1/2))
%! [~, score] = hmm_decode ([0.5 0.5 0.5; 0.5 0.5 0.5], [1 0 0 0; 0 1 0 0], [0.9 NaN; 0.9 NaN], 2, 3);
%! assert (score, 4 * log (0.5), 1e-12);
