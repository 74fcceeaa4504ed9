## hmm_smooth against the scaled forward-backward a user writes in
## vectorised Octave (probabilities, one matrix-vector product per step, no
## logarithm), and against the floor: 2 (T-1) n^2 independent log-sums of
## two values (lse_combine on pairs), the work two exact log-domain passes
## cannot avoid, timed in the same run. Ratio = peer time / ours.
1;

function [post, logZ] = scaled_fb (Em, P)
  [n, T] = size (Em);
  al = zeros (n, T); be = ones (n, T); c = zeros (1, T);
  a = Em(:, 1) / n; c(1) = sum (a); al(:, 1) = a / c(1);
  Pt = P.';
  for t = 2:T
    a = (Pt * al(:, t-1)) .* Em(:, t);
    c(t) = sum (a); al(:, t) = a / c(t);
  endfor
  for t = T-1:-1:1
    be(:, t) = P * (Em(:, t+1) .* be(:, t+1)) / c(t+1);
  endfor
  post = al .* be; logZ = sum (log (c));
endfunction

## One event kind of probability e^-1 with weights -log P: a homogeneous
## chain with transition matrix P, random emissions.
function [Em, St, Ev, P] = chain (n, T)
  P = 0.05 + rand (n); P ./= sum (P, 2);
  Em = 0.05 + 0.95 * rand (n, T);
  St = [-log(P), zeros(n)];
  Ev = repmat ([exp(-1), 0.5], T - 1, 1);
endfunction

rand ("seed", 1);
chunk = 2^20;
x = -50 + 12 * rand (1, chunk); y = -50 + 12 * rand (1, chunk);
t_chunk = bench_time (@() lse_combine (x, y));
printf ("hmm_smooth, [post, logZ] (ratio = peer time / ours)\n");
bench_row ();
sizes = [2 1e5; 4 1e5; 8 1e5; 16 1e5; 32 1e4; 64 1e4];
for r = 1:rows (sizes)
  n = sizes(r, 1); T = sizes(r, 2);
  [Em, St, Ev, P] = chain (n, T);
  lEm = log (Em); lEv = log (Ev);
  work = (T - 1) * n^2;
  t_prob = bench_time (@() bench_two_outputs (@hmm_smooth, Em, St, Ev, n, T));
  t_log = bench_time (@() bench_two_outputs (@hmm_smooth, lEm, St, lEv, n, T, 1));
  t_fb = bench_time (@() bench_two_outputs (@scaled_fb, Em, P));
  t_floor = 2 * work * t_chunk / chunk;
  label = sprintf ("n=%d T=%g", n, T);
  bench_row ([label " prob"], t_prob, t_fb, "scaled fwd-bwd (Octave)", work, "pos*n2");
  bench_row ([label " log"], t_log, t_fb, "scaled fwd-bwd (Octave)", work, "pos*n2");
  bench_row ([label " prob"], t_prob, t_floor, "floor: 2(T-1)n^2 log-sums", work, "pos*n2");
endfor
