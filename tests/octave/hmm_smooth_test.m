## hmm_smooth in the real host: brute force over every state path, the
## scaled forward-backward a user would write in vectorised Octave, the log
## mode and its flag, edge shapes, nlhs, messages and identifiers.

## A random model: probabilities in (0, 1), weights 0, 1, 2, -1, 0.5 in
## blocks that are not symmetric.
%!function [Em, St, Ev] = random_model (n, T, K)
%!  Em = 0.02 + 0.98 * rand (n, T);
%!  w = [0 1 2 -1 0.5 1 1];
%!  St = w(randi (numel (w), n, K * n));
%!  Ev = 0.02 + 0.98 * rand (T - 1, K);
%!endfunction

## Every path s(1..T), weighted (1/n) Em(s1,1) prod A_t(s_t, s_t+1) Em(s_t+1, t+1).
%!function [post, logZ, la, lb] = brute_force (Em, St, Ev)
%!  [n, T] = size (Em);
%!  fwd = zeros (n, T); bwd = zeros (n, T); joint = zeros (n, T); Z = 0;
%!  for code = 0:n^T-1
%!    s = mod (floor (code ./ n .^ (0:T-1)), n) + 1;
%!    pre = zeros (1, T); suf = ones (1, T);
%!    pre(1) = Em(s(1), 1) / n;
%!    for t = 2:T
%!      A = hmm_step_matrix (St, Ev, t-1, n);
%!      pre(t) = pre(t-1) * A(s(t-1), s(t)) * Em(s(t), t);
%!    endfor
%!    for t = T-1:-1:1
%!      A = hmm_step_matrix (St, Ev, t, n);
%!      suf(t) = suf(t+1) * A(s(t), s(t+1)) * Em(s(t+1), t+1);
%!    endfor
%!    Z += pre(T);
%!    for t = 1:T
%!      joint(s(t), t) += pre(T);
%!      fwd(s(t), t) += pre(t) / n^(T-t);
%!      bwd(s(t), t) += suf(t) / n^(t-1);
%!    endfor
%!  endfor
%!  post = joint / Z; logZ = log (Z); la = log (fwd); lb = log (bwd);
%!endfunction

## The textbook scaled forward-backward, in probabilities.
%!function [post, logZ, la, lb] = scaled_fb (Em, St, Ev)
%!  [n, T] = size (Em);
%!  al = zeros (n, T); be = ones (n, T); c = zeros (1, T);
%!  a = Em(:, 1) / n; c(1) = sum (a); al(:, 1) = a / c(1);
%!  for t = 2:T
%!    a = (hmm_step_matrix (St, Ev, t-1, n)' * al(:, t-1)) .* Em(:, t);
%!    c(t) = sum (a); al(:, t) = a / c(t);
%!  endfor
%!  for t = T-1:-1:1
%!    be(:, t) = hmm_step_matrix (St, Ev, t, n) * (Em(:, t+1) .* be(:, t+1)) / c(t+1);
%!  endfor
%!  post = al .* be; logZ = sum (log (c));
%!  la = log (al) + cumsum (log (c));
%!  lb = log (be) + [fliplr(cumsum (fliplr (log (c(2:end))))), 0];
%!endfunction

%!test
%! rand ("seed", 41);
%! for n = [2 3]
%!   for T = [3 4]
%!     for K = [2 4]
%!       [Em, St, Ev] = random_model (n, T, K);
%!       St(1, 2) = 2; St(2, 1) = 1; St(1, (K-1)*n + 2) = -1; St(:, (K-1)*n+1:K*n) = min (St(:, (K-1)*n+1:K*n), 0);
%!       Ev(:, K) = 0;            # zero probabilities, only under weights <= 0
%!       [post, logZ, la, lb] = hmm_smooth (Em, St, Ev, n, T);
%!       [bp, bz, ba, bb] = brute_force (Em, St, Ev);
%!       assert (post, bp, 1e-12);
%!       assert (logZ, bz, 1e-12 * abs (bz));
%!       assert (la, ba, 1e-12 * max (1, abs (ba)));
%!       assert (lb, bb, 1e-12 * max (1, abs (bb)));
%!       assert (sum (post), ones (1, T), 1e-13);
%!     endfor
%!   endfor
%! endfor

## Against the scaled forward-backward on longer chains.
%!test
%! rand ("seed", 42);
%! for n = [1 2 5 8]
%!   for K = [2 4]
%!     T = 60;
%!     [Em, St, Ev] = random_model (n, T, K);
%!     [post, logZ, la, lb] = hmm_smooth (Em, St, Ev, n, T);
%!     [sp, sz, sa, sb] = scaled_fb (Em, St, Ev);
%!     assert (post, sp, 1e-10);
%!     assert (logZ, sz, 1e-11 * abs (sz));
%!     assert (la, sa, 1e-11 * max (1, abs (sa)));
%!     assert (lb, sb, 1e-11 * max (1, abs (sb)));
%!     ## forward and backward agree on logZ at every position
%!     m = max (la + lb, [], 1);
%!     assert (m + log (sum (exp (la + lb - m), 1)), logZ * ones (1, T), 1e-10 * abs (logZ));
%!     assert (lb(:, end), zeros (n, 1));
%!   endfor
%! endfor

## Log mode on logged inputs: the same outputs, to the bit; the flag is
## truncated toward zero and a seventh input is never read.
%!test
%! rand ("seed", 43);
%! [Em, St, Ev] = random_model (3, 7, 4);
%! Em(2, 3) = 0; Ev(2, 1) = 0;
%! [p0, z0, a0, b0] = hmm_smooth (Em, St, Ev, 3, 7);
%! for flag = {0, 0.5, -0.5, false, int8(0)}
%!   [p, z, a, b] = hmm_smooth (Em, St, Ev, 3, 7, flag{1}, {"ignored"});
%!   assert (isequal (p, p0) && isequal (z, z0) && isequal (a, a0) && isequal (b, b0));
%! endfor
%! for flag = {1, 2, -1, true, 1.5, int32(7)}
%!   [p, z, a, b] = hmm_smooth (log (Em), St, log (Ev), 3, 7, flag{1});
%!   assert (isequal (p, p0) && isequal (z, z0) && isequal (a, a0) && isequal (b, b0));
%! endfor
%! [p, z] = hmm_smooth (Em, St, Ev, 3.9, 7.2);
%! assert (isequal (p, p0) && isequal (z, z0));

## One position: no step, posterior = normalised emissions.
%!test
%! Em = [0.2; 0.3; 0.1];
%! [post, logZ, a, b] = hmm_smooth (Em, zeros (3, 12), zeros (0, 4), 3, 1);
%! assert (post, Em / 0.6, 1e-15);
%! assert (logZ, log (0.6 / 3), 1e-15);
%! assert (a, log (1/3) + log (Em), 0);
%! assert (b, zeros (3, 1));

## No states.
%!test
%! [post, logZ, a, b] = hmm_smooth (zeros (0, 5), zeros (0, 0), 0.5 * ones (4, 2), 0, 5);
%! assert (size (post), [0 5]);
%! assert (logZ, -realmax);
%! assert (size (a), [0 5]);
%! assert (size (b), [0 5]);

## Impossible states, impossible data, NaN.
%!test
%! Em = [0.5 0 0.3; 0.5 0.4 0.3]; St = [0 1 0 0; 1 0 0 0]; Ev = 0.5 * ones (2, 2);
%! [post, logZ, a] = hmm_smooth (Em, St, Ev, 2, 3);
%! assert (a(1, 2), -Inf);
%! assert (post(1, 2), 0);
%! [~, logZ] = hmm_smooth ([Em(:, 1:2) [0; 0]], St, Ev, 2, 3);
%! assert (logZ, -realmax);
%! post = hmm_smooth ([Em(:, 1) [NaN; 0.4] Em(:, 3)], St, Ev, 2, 3);
%! assert (all (isnan (post(:))));

## Outputs only as requested.
%!test
%! Em = [0.2 0.5; 0.8 0.5]; St = [0 1 1 0; 1 0 0 1]; Ev = [0.3 0.6];
%! hmm_smooth (Em, St, Ev, 2, 2);
%! assert (! exist ("ans", "var") || ! isempty (ans));
%! p = hmm_smooth (Em, St, Ev, 2, 2);
%! [p, z, a] = hmm_smooth (Em, St, Ev, 2, 2);
%! assert (size (a), [2 2]);
%! [p, z, a, b] = hmm_smooth (Em, St, Ev, 2, 2);
%! assert (class (b), "double");
%!error <Too many output parameters> [a, b, c, d, e] = hmm_smooth ([0.5; 0.5], zeros (2, 4), zeros (0, 2), 2, 1)

## Refusals, in their order.
%!error <Too few input parameters, at least 5.> hmm_smooth (1, 2, 3, 4)
%!error <Too few input parameters, at least 5.> [a, b, c, d, e] = hmm_smooth (1, 2, 3, 4)
%!error <Too few input parameters, at least 5.> hmm_smooth ()
%!error <Too many output parameters> [a, b, c, d, e] = hmm_smooth (1, 2, 3, 4, 5)
%!error <Input parameter dimension mismatch.> hmm_smooth (ones (2, 3), ones (2, 6), ones (2, 3), 2, 3)
%!error <Input parameter dimension mismatch.> hmm_smooth (ones (2, 3), ones (2, 4), ones (3, 2), 2, 3)
%!error <Input parameter dimension mismatch.> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), 3.9, 3)
%!error <Input parameter dimension mismatch.> hmm_smooth (ones (0, 0), ones (0, 0), ones (0, 2), 0, 0)
%!error <Inputs 1 to 3 must be real double matrices> hmm_smooth (int32 (ones (2, 3)), ones (2, 4), ones (2, 2), 2, 3)
%!error <Inputs 1 to 3 must be real double matrices> hmm_smooth (ones (2, 3), single (ones (2, 4)), ones (2, 2), 2, 3)
%!error <Inputs 1 to 3 must be real double matrices> hmm_smooth (ones (2, 3), ones (2, 4), true (2, 2), 2, 3)
%!error <Inputs 1 to 3 must be real double matrices> hmm_smooth (complex (ones (2, 3)), ones (2, 4), ones (2, 2), 2, 3)
%!error <Inputs 1 to 3 must be real double matrices> hmm_smooth (ones (2, 3), sparse (ones (2, 4)), ones (2, 2), 2, 3)
%!error <Inputs 4 to 6 must be real numbers, not empty> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), [], 3)
%!error <Inputs 4 to 6 must be real numbers, not empty> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), 2, "3")
%!error <Inputs 4 to 6 must be real numbers, not empty> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), 2, 3, [])
%!error <Inputs 4 to 6 must be real numbers, not empty> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), 2, 3, {1})
%!error <Inputs 4 to 6 must be real numbers, not empty> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), 2 + 1i, 3)
%!error <Inputs 4 to 6 must lie in the signed 32-bit range> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), NaN, 3)
%!error <Inputs 4 to 6 must lie in the signed 32-bit range> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), 2, 2^32 + 3)
%!error <Inputs 4 to 6 must lie in the signed 32-bit range> hmm_smooth (ones (2, 3), ones (2, 4), ones (2, 2), 2, 3, Inf)
%!test
%! ids = {};
%! calls = {@() hmm_smooth (1, 2, 3, 4), ...
%!          @() hmm_smooth (ones (2, 3), ones (2, 6), ones (2, 3), 2, 3), ...
%!          @() hmm_smooth (int32 (1), 1, 1, 1, 1), ...
%!          @() hmm_smooth (1, [1 1], zeros (0, 2), [], 1), ...
%!          @() hmm_smooth (1, [1 1], zeros (0, 2), 1, 1, NaN)};
%! for k = 1:numel (calls)
%!   try
%!     calls{k} ();
%!   catch err
%!     ids{end+1} = err.identifier;
%!   end_try_catch
%! endfor
%! assert (ids, {"hmm_smooth:tooFewInputs", "hmm_smooth:dimensionMismatch", ...
%!               "hmm_smooth:notRealDouble", "hmm_smooth:notRealNumber", "hmm_smooth:outOfRange"});
%! try
%!   [a, b, c, d, e] = hmm_smooth (1, 2, 3, 4, 5);
%! catch err
%!   assert (err.identifier, "hmm_smooth:tooManyOutputs");
%!   assert (err.message, "hmm_smooth: Too many output parameters");
%! end_try_catch

## No path possible (both steps out of position 1 have probability 0):
## logZ stays at the fold's start, -realmax, and every posterior is NaN.
## A state that no step reaches holds -realmax; one whose emission is 0
## holds -Inf.
%!test
%! [p, z, a] = hmm_smooth ([.9 .2 .8; .1 .8 .2], [1 0 0 1; 0 1 1 0], [0 0; .9 .1], 2, 3);
%! assert (z, -realmax);
%! assert (size (p), [2 3]);
%! assert (all (isnan (p(:))));
%! assert (a(:, 2), [-realmax; -realmax]);
%! [p, z, a] = hmm_smooth ([.9 0 .8; .1 .8 .2], [1 0 0 1; 0 1 1 0], [.9 .1; .9 .1], 2, 3);
%! assert (a(1, 2), -Inf);
%! assert (p(1, 2), 0);
%! assert (sum (p), [1 1 1], 1e-12);

## The passes on two threads or on one (SNP_THREADS=1), the vector forms on
## or off: the same bits, NaN payloads included (NA and NaN in the inputs).
%!test
%! rand ("seed", 45);
%! n = 40; T = 70;
%! [Em, St, Ev] = random_model (n, T, 2);
%! Em(3, 5) = NA; Em(7, 9) = NaN; Em(7, 10) = NA;
%! old = getenv ("SNP_THREADS");
%! unwind_protect
%!   unsetenv ("SNP_THREADS");
%!   [p2, z2, a2, b2] = hmm_smooth (Em, St, Ev, n, T);
%!   setenv ("SNP_THREADS", "1");
%!   [p1, z1, a1, b1] = hmm_smooth (Em, St, Ev, n, T);
%! unwind_protect_cleanup
%!   if (isempty (old))
%!     unsetenv ("SNP_THREADS");
%!   else
%!     setenv ("SNP_THREADS", old);
%!   endif
%! end_unwind_protect
%! bits = @(x) typecast (x(:), "uint64");
%! assert (isequal (bits (p1), bits (p2)));
%! assert (isequal (bits (a1), bits (a2)));
%! assert (isequal (bits (b1), bits (b2)));
%! assert (isequal (bits (z1), bits (z2)));
%! assert (any (isna (a1(:))));

## Each step's states split over the threads of a pass (67 states, no
## multiple of the thread counts), and Viterbi's: every count, the bits of
## one thread.
%!test
%! rand ("seed", 46);
%! n = 67; T = 300;
%! [Em, St, Ev] = random_model (n, T, 2);
%! Em(5, 7) = NA; Em(60, 100) = NaN;
%! old = getenv ("SNP_THREADS");
%! bits = @(x) typecast (x(:), "uint64");
%! unwind_protect
%!   setenv ("SNP_THREADS", "1");
%!   [p1, z1, a1, b1] = hmm_smooth (Em, St, Ev, n, T);
%!   [q1, s1] = hmm_decode (Em, St, Ev, n, T);
%!   for threads = {"2", "3", ""}
%!     if (isempty (threads{1}))
%!       unsetenv ("SNP_THREADS");
%!     else
%!       setenv ("SNP_THREADS", threads{1});
%!     endif
%!     [p, z, a, b] = hmm_smooth (Em, St, Ev, n, T);
%!     [q, s] = hmm_decode (Em, St, Ev, n, T);
%!     assert (isequal (bits (p), bits (p1)));
%!     assert (isequal (bits (a), bits (a1)));
%!     assert (isequal (bits (b), bits (b1)));
%!     assert (isequal (bits (z), bits (z1)));
%!     assert (isequal (q, q1));
%!     assert (isequal (bits (s), bits (s1)));
%!   endfor
%! unwind_protect_cleanup
%!   if (isempty (old))
%!     unsetenv ("SNP_THREADS");
%!   else
%!     setenv ("SNP_THREADS", old);
%!   endif
%! end_unwind_protect
