## hmm_decode against hmmviterbi of the statistics package on the same chain
## (its state 1 a silent start, an absorbing end state, one extra symbol;
## its cost grows as n T^2, so T = 1e4), and against the Viterbi a user
## writes in vectorised Octave (one max over an n x n matrix per step).
## Ratio = peer time / ours.
1;

function [path, score] = vec_viterbi (lEm, lP)
  [n, T] = size (lEm);
  psi = zeros (n, T);
  d = log (1 / n) + lEm(:, 1);
  for t = 2:T
    [m, psi(:, t)] = max (d + lP, [], 1);
    d = m.' + lEm(:, t);
  endfor
  [score, s] = max (d);
  path = zeros (1, T); path(T) = s;
  for t = T-1:-1:1
    path(t) = psi(path(t+1), t+1);
  endfor
  path -= 1;
endfunction

function t = once_or_more (f)
  ## A slow peer runs once; a fast one is timed by bench_time.
  t0 = tic (); f (); t = toc (t0);
  if (t < 1)
    t = bench_time (f);
  endif
endfunction

warning ("off", "Octave:shadowed-function");
have_stats = true;
try
  pkg load statistics
catch
  have_stats = false;
  printf ("(octave-statistics not installed: hmmviterbi rows skipped)\n");
end_try_catch

rand ("seed", 2);
printf ("hmm_decode, [path, score] (ratio = peer time / ours)\n");
bench_row ();
for n = [2 4 16 64]
  M = 3;
  P = 0.05 + rand (n); P ./= sum (P, 2);
  E = 0.05 + rand (n, M); E ./= sum (E, 2);
  for T = [1e4 1e5]
    seq = randi (M, 1, T);
    Em = E(:, seq);
    St = [-log(P), zeros(n)];
    Ev = repmat ([exp(-1), 0.5], T - 1, 1);
    work = (T - 1) * n^2;
    label = sprintf ("n=%d T=%g", n, T);
    t_ours = bench_time (@() bench_two_outputs (@hmm_decode, Em, St, Ev, n, T));
    lEm = log (Em); lP = log (P); lEv = log (Ev);
    t_log = bench_time (@() bench_two_outputs (@hmm_decode, lEm, St, lEv, n, T, 1));
    t_vec = bench_time (@() bench_two_outputs (@vec_viterbi, lEm, lP));
    bench_row ([label " prob"], t_ours, t_vec, "vectorised Viterbi (Octave)", work, "pos*n2");
    bench_row ([label " log"], t_log, t_vec, "vectorised Viterbi (Octave)", work, "pos*n2");
    if (have_stats && T == 1e4)
      N = n + 2; c = 0.5;
      A = zeros (N); A(1, 2:n+1) = 1 / n; A(2:n+1, 2:n+1) = (1 - c) * P;
      A(2:n+1, N) = c; A(N, N) = 1;
      B = zeros (N, M + 1); B(1, :) = 1 / (M + 1); B(2:n+1, 1:M) = E; B(N, M + 1) = 1;
      s = [seq, M + 1];
      v = hmmviterbi (s, A, B);
      if (! isequal (v(1:T) - 2, hmm_decode (Em, St, Ev, n, T)))
        printf ("  (hmmviterbi found another path at n=%d)\n", n);
      endif
      t_hv = once_or_more (@() hmmviterbi (s, A, B));
      bench_row ([label " prob"], t_ours, t_hv, "hmmviterbi (statistics)", work, "pos*n2");
    endif
  endfor
endfor
