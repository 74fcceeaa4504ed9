## Octave keeps ranges (1:9), diagonal matrices (eye(3)) and permutation
## matrices lazily. Every module takes them wherever a full matrix of the
## same values is valid, and many calls with them grow the process's
## resident memory no more than the same calls with the full matrix (a
## host that leaks ~78 bytes a call on lazy values asked for their extents
## first would show ~1.5 MB here).

%!function kb = resident_kb ()
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
%!endfunction

%!function kb = growth (call, value, calls)
%!  for k = 1:200
%!    call (value);
%!  endfor
%!  before = resident_kb ();
%!  for k = 1:calls
%!    call (value);
%!  endfor
%!  kb = resident_kb () - before;
%!endfunction

%!function cases = lazy_cases (folder)
%!  ## {label, call of one input, the lazy value, its kind}
%!  P = struct ("nSnp", 3, "nDim", 1, "nPaternal", 1, "nMaternal", 1, "isSame", 0);
%!  C = struct ("A", [1; 2; 3], "B", [1 2 3]);
%!  X = [0.1 -0.2]; G = [0 1 2]; W = [1 2 3];
%!  perm = eye (3)(:, [2 3 1]);
%!  Em = [0.2 0.5; 0.8 0.5]; St = [eye(2) 1-eye(2)]; Ev = [0 0.5];
%!  numbers = fullfile (folder, "numbers.txt");
%!  fid = fopen (numbers, "w"); fprintf (fid, "1 2 3\n4 5 6\n7 8 9\n"); fclose (fid);
%!  out = fullfile (folder, "out.txt");
%!  packed = uint8 ([13 1; 5 0]);
%!  cases = {
%!    "lse_combine X",        @(v) lse_combine(v),                     1:9,     "double_range"
%!    "lse_combine X diag",   @(v) lse_combine(v, eye(3)),            eye(3), "diagonal matrix"
%!    "lse_combine Y diag",   @(v) lse_combine(ones(3), v),           eye(3), "diagonal matrix"
%!    "lse_combine X perm",   @(v) lse_combine(v, 1),                  perm,    "permutation matrix"
%!    "lse_combine Y perm",   @(v) lse_combine(ones(3), v),           perm,    "permutation matrix"
%!    "allele_cost X",        @(v) allele_cost(v, G, C, W, P),         0.1:0.1:0.2, "double_range"
%!    "allele_cost G",        @(v) allele_cost(X, v, C, W, P),         0:2,     "double_range"
%!    "allele_cost coef.B",   @(v) allele_cost(X, G, setfield(C, "B", v), W, P), 1:3, "double_range"
%!    "allele_cost W",        @(v) allele_cost(X, G, C, v, P),         1:3,     "double_range"
%!    "allele_slope X",       @(v) allele_slope(v, G, C, W, P),        0.1:0.1:0.2, "double_range"
%!    "allele_slope G",       @(v) allele_slope(X, v, C, W, P),        0:2,     "double_range"
%!    "allele_slope coef.B",  @(v) allele_slope(X, G, setfield(C, "B", v), W, P), 1:3, "double_range"
%!    "allele_slope W",       @(v) allele_slope(X, G, C, v, P),        1:3,     "double_range"
%!    "hmm_smooth Em diag",   @(v) hmm_smooth(v, St, Ev, 2, 2, 0),     eye(2), "diagonal matrix"
%!    "hmm_smooth Em perm",   @(v) hmm_smooth(v, St, Ev, 2, 2, 0),     eye(2)(:, [2 1]), "permutation matrix"
%!    "hmm_smooth Ev",        @(v) hmm_smooth(Em, St, v, 2, 2, 0),     0:0.5:0.5, "double_range"
%!    "hmm_decode Em diag",   @(v) hmm_decode(v, St, Ev, 2, 2, 0),     eye(2), "diagonal matrix"
%!    "hmm_decode Em perm",   @(v) hmm_decode(v, St, Ev, 2, 2, 0),     eye(2)(:, [2 1]), "permutation matrix"
%!    "hmm_decode Ev",        @(v) hmm_decode(Em, St, v, 2, 2, 0),     0:0.5:0.5, "double_range"
%!    "text_slice rows",      @(v) text_slice(numbers, v, [1 3]),      1:2,     "double_range"
%!    "text_slice columns",   @(v) text_slice(numbers, [1 2], v),      1:3,     "double_range"
%!    "bits_slice rows",      @(v) bits_slice(packed, v, [1 9 16]),    1:2,     "double_range"
%!    "bits_slice columns",   @(v) bits_slice(packed, [1 2], v),       1:9,     "double_range"
%!    "text_dump range",      @(v) text_dump(v, out, " %g"),           1:9,     "double_range"
%!    "text_dump diag",       @(v) text_dump(v, out, " %g"),           eye(3), "diagonal matrix"
%!    "text_dump perm",       @(v) text_dump(v, out, " %g"),           perm,    "permutation matrix"
%!  };
%!endfunction

%!test
%! [folder, cleanup] = scratch_folder ();
%! cases = lazy_cases (folder);
%! calls = 4000;
%! margin_kb = 150;
%! growth (cases{1, 2}, cases{1, 3}, calls);   # the process's own first growth
%! problems = {};
%! for k = 1:rows (cases)
%!   [label, call, lazy, kind] = cases{k, :};
%!   assert (typeinfo (lazy), kind, label);
%!   dense = full (lazy);
%!   assert (typeinfo (dense), "matrix", label);
%!   ## The same result either way.
%!   assert (isequal (evalc ("call (lazy)"), evalc ("call (dense)")), true, label);
%!   ## One retry: a burst of the allocator's own growth is not a leak.
%!   for attempt = 1:2
%!     full_kb = growth (call, dense, calls);
%!     lazy_kb = growth (call, lazy, calls);
%!     if (lazy_kb <= full_kb + margin_kb)
%!       break;
%!     endif
%!   endfor
%!   if (lazy_kb > full_kb + margin_kb)
%!     problems{end+1} = sprintf ("%s: %d kB over %d calls (full matrix: %d kB)", ...
%!                                label, lazy_kb, calls, full_kb);
%!   endif
%! endfor
%! assert (isempty (problems), strjoin (problems, "\n"));
