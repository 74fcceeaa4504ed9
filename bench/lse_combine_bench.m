## lse_combine against the vectorised Octave expressions a user would write.
n = 1e7;
randn ("seed", 1);
x = randn (1, n);
y = randn (1, n);
printf ("lse_combine, %d elements (ratio = Octave time / ours)\n", n);
bench_row ();

t_ours = bench_time (@() lse_combine (x));
t_peer = bench_time (@() max (x) + log (sum (exp (x - max (x)))));
bench_row ("fold of 1e7 values", t_ours, t_peer, "max+log(sum(exp(x-max)))", n, "elem");

t_ours = bench_time (@() lse_combine (x, y));
t_peer = bench_time (@() max (x, y) + log (1 + exp (-abs (x - y))));
bench_row ("two arrays, 1e7 pairs", t_ours, t_peer, "max+log(1+exp(-|x-y|))", n, "elem");

t_ours = bench_time (@() lse_combine (x, 0.5));
t_peer = bench_time (@() max (x, 0.5) + log (1 + exp (-abs (x - 0.5))));
bench_row ("array and scalar, 1e7", t_ours, t_peer, "max+log(1+exp(-|x-c|))", n, "elem");

## Far-apart values: the exact shortcut skips exp and log.
z = [0, -100 - 50 * rand(1, n - 1)];
t_ours = bench_time (@() lse_combine (z));
t_peer = bench_time (@() max (z) + log (sum (exp (z - max (z)))));
bench_row ("fold, one dominant value", t_ours, t_peer, "max+log(sum(exp(x-max)))", n, "elem");
