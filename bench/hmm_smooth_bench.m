## hmm_smooth against the scaled forward-backward a user writes in
## vectorised Octave (probabilities, one matrix-vector product per step, no
## logarithm), on all the threads a call takes and with SNP_THREADS=1, and
## against 2 (T-1) n^2 log-sums of two values through lse_combine on pairs
## (the same exp/log work through the host, result arrays included; the
## kernel's own floor, without the host, is in hmm_pass_bench). Ratio =
## peer time / ours.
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
sizes = [2 1e5; 4 1e5; 8 1e5; 16 1e5; 32 1e4; 64 1e4; 256 500; 1000 40];
threads_before = getenv ("SNP_THREADS");
for r = 1:rows (sizes)
  n = sizes(r, 1); T = sizes(r, 2);
  [Em, St, Ev, P] = chain (n, T);
  lEm = log (Em); lEv = log (Ev);
  work = (T - 1) * n^2;
  t_prob = bench_time (@() bench_two_outputs (@hmm_smooth, Em, St, Ev, n, T));
  t_log = bench_time (@() bench_two_outputs (@hmm_smooth, lEm, St, lEv, n, T, 1));
  setenv ("SNP_THREADS", "1");
  t_one = bench_time (@() bench_two_outputs (@hmm_smooth, Em, St, Ev, n, T));
  if (isempty (threads_before))
    unsetenv ("SNP_THREADS");
  else
    setenv ("SNP_THREADS", threads_before);
  endif
  t_fb = bench_time (@() bench_two_outputs (@scaled_fb, Em, P));
  t_pairs = 2 * work * t_chunk / chunk;
  label = sprintf ("n=%d T=%g", n, T);
  bench_row ([label " prob"], t_prob, t_fb, "scaled fwd-bwd (Octave)", work, "pos*n2");
  bench_row ([label " log"], t_log, t_fb, "scaled fwd-bwd (Octave)", work, "pos*n2");
  bench_row ([label " prob, 1 thread"], t_one, t_fb, "scaled fwd-bwd (Octave)", work, "pos*n2");
  bench_row ([label " prob, 1 thread"], t_one, t_pairs, "2(T-1)n^2 lse_combine pairs", work, "pos*n2");
endfor

## Peak memory of one call over the inputs already held, in a fresh
## octave-cli per case: ours keeps a step table only where it is no larger
## than one n x T table, so a long state space over few positions needs the
## two n x T tables and O(n) more. The n x n table it no longer holds is
## shown for scale.
function kib = call_peak (mex_dir, n, T, call)
  setup = sprintf (["rand ('seed', 2); n = %d; T = %d; " ...
                    "Em = 0.05 + rand (n, T); St = [-log(0.05 + rand (n)), zeros(n)]; " ...
                    "Ev = repmat ([exp(-1), 0.5], T - 1, 1); P = exp (-St(:, 1:n)); P ./= sum (P, 2);"], ...
                   n, T);
  kib = peak_memory (mex_dir, call, setup);
endfunction

mex_dir = fileparts (which ("hmm_smooth"));
printf ("\nhmm_smooth, peak memory of one call over its inputs [KiB]\n");
printf ("%-16s %12s %12s %14s %16s\n", "case", "ours", "n x T tables", "n x n table", "scaled fwd-bwd");
for c = [3000 2; 1000 10; 64 1e4]'
  n = c(1); T = c(2);
  ours = call_peak (mex_dir, n, T, "[post, logZ] = hmm_smooth (Em, St, Ev, n, T)");
  peer = call_peak (mex_dir, n, T, ...
                    "Pt = P.'; al = Em(:, 1) / n; for t = 2:T, al = (Pt * al) .* Em(:, t); al /= sum (al); endfor");
  printf ("%-16s %12d %12d %14d %16d\n", sprintf ("n=%d T=%d", n, T), ours, ...
          round (2 * n * T * 8 / 1024), round (n * n * 8 / 1024), peer);
endfor
