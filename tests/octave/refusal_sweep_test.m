## No argument set crashes the host. For every module, every input position
## is replaced in turn by values of every wrong class and shape, and every
## output count is tried: each call must either return or raise the
## module's own error (identifier "<module>:..."). A crash would end this
## octave-cli and fail the test file.

%!function args = valid_args (name, f)
%!  P = struct ("nSnp", 1, "nDim", 1, "nPaternal", 1, "nMaternal", 1, "isSame", 0);
%!  C = struct ("A", 1, "B", 0);
%!  switch (name)
%!    case "lse_combine",  args = {[0 1 2], [3 4 5]};
%!    case {"allele_cost", "allele_slope"}, args = {[0 0], 1, C, 1, P};
%!    case {"hmm_smooth", "hmm_decode"}, args = {[0.2 0.5; 0.8 0.5], [eye(2) 1-eye(2)], [0.9 0.1], 2, 2, 0};
%!    case "text_slice",   args = {f, [1 2], [1 3]};
%!    case "text_to_bits", args = {f};
%!    case "bits_slice",   args = {uint8([13 1; 5 0]), [1 2], [1 9 16]};
%!    case "text_dump",    args = {[1 2; 3 4], [f ".out"], " %d"};
%!  endswitch
%!endfunction

%!function vals = wrong_values ()
%!  vals = {int32(1), single(1), true, uint8(1), 1+2i, sparse(1), {1}, ...
%!          struct("a", 1), struct("a", {}), @sin, int32([]), single([]), ...
%!          logical([]), "", {}, zeros(2, 2, 2), NaN, Inf, -Inf, 0.5, -1, ...
%!          2^31, -2^31 - 1, 1e300, [], "abc", zeros(0, 3), ones(3, 0)};
%!endfunction

%!function ok = own_outcome (name, args, nout)
%!  ## True when the call returned, or raised an error of the module's own.
%!  ok = true;
%!  try
%!    out = cell (1, nout);
%!    [out{:}] = feval (name, args{:});
%!  catch err
%!    mine = strncmp (err.identifier, [name ":"], numel (name) + 1);
%!    ## Asking for an output that a module by design leaves unset.
%!    unset = ! isempty (strfind (err.message, "undefined")) ...
%!            || ! isempty (strfind (err.message, "element number"));
%!    ok = mine || unset;
%!    if (! ok)
%!      printf ("%s: unexpected error '%s' (%s)\n", name, err.message, err.identifier);
%!    endif
%!  end_try_catch
%!endfunction

%!test
%! f = [tempname() ".txt"];
%! fid = fopen (f, "w"); fprintf (fid, "1 0 1\n0 1 1\n"); fclose (fid);
%! unwind_protect
%!   names = {"lse_combine", "allele_cost", "allele_slope", "hmm_smooth", "hmm_decode", ...
%!            "text_slice", "text_to_bits", "bits_slice", "text_dump"};
%!   max_out = [1 1 2 4 2 1 3 1 0];
%!   vals = wrong_values ();
%!   for m = 1:numel (names)
%!     name = names{m};
%!     if (exist (name) != 3)
%!       continue;
%!     endif
%!     base = valid_args (name, f);
%!     nout = max (max_out(m), 1);
%!     assert (own_outcome (name, base, max_out(m)), true);
%!     for p = 1:numel (base)
%!       for v = 1:numel (vals)
%!         args = base;
%!         args{p} = vals{v};
%!         assert (own_outcome (name, args, nout), true, sprintf ("%s input %d value %d", name, p, v));
%!       endfor
%!     endfor
%!     for k = 0:max_out(m) + 1
%!       assert (own_outcome (name, base, k), true);
%!     endfor
%!     for n = 0:numel (base) + 1
%!       args = [base, {1}](1:min (n, numel (base) + 1));
%!       assert (own_outcome (name, args, min (nout, 1)), true);
%!     endfor
%!   endfor
%! unwind_protect_cleanup
%!   delete (f);
%!   if (exist ([f ".out"], "file"))
%!     delete ([f ".out"]);
%!   endif
%! end_unwind_protect
