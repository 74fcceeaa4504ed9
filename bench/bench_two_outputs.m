## bench_two_outputs (f, ...)
## Calls f (...) asking for two results, so that a timed call does the work
## of [a, b] = f (...): a function given to bench_time is called with none.
function bench_two_outputs (f, varargin)
  [a, b] = f (varargin{:});
endfunction
