## t = bench_time (f, min_seconds)
## Median wall time of f() over repeated runs, after one warm-up run; runs
## until min_seconds have passed (default 1) and at least 3 times.
function t = bench_time (f, min_seconds)
  if (nargin < 2)
    min_seconds = 1;
  endif
  f ();
  times = [];
  start = tic ();
  while (numel (times) < 3 || toc (start) < min_seconds)
    t0 = tic ();
    f ();
    times(end+1) = toc (t0);
    if (numel (times) >= 200)
      break;
    endif
  endwhile
  t = median (times);
endfunction
