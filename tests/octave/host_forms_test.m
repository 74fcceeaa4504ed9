## The MEX form (build/mex) and the Octave-native form (build/oct) of the
## modules, side by side: the same calls in one octave-cli per form give the
## same record of every result (class, size, logical-ness, bits) and of
## every error and warning (identifier and message, byte for byte),
## whichever form the suite itself runs against.

%!function [mex_dir, oct_dir] = form_dirs ()
%!  here = fileparts (which ("lse_combine"));
%!  mex_dir = fullfile (here, "..", "mex");
%!  oct_dir = fullfile (here, "..", "oct");
%!endfunction

## The record of one session: each call's outputs or its error, and the
## warnings it raised.
%!function out = session (dir, calls, folder)
%!  script = fullfile (folder, "calls.m");
%!  fid = fopen (script, "w");
%!  fprintf (fid, "addpath ('%s');\n", dir);
%!  fprintf (fid, "f = '%s';\n", fullfile (folder, "m.txt"));
%!  fprintf (fid, "%s\n", ...
%!    "function show (v)", ...
%!    "  if (iscell (v))", ...
%!    "    printf ('  cell %s\\n', mat2str (size (v)));", ...
%!    "    for k = 1:numel (v) show (v{k}); end", ...
%!    "  else", ...
%!    "    printf ('  %s %s logical=%d sparse=%d %s\\n', class (v), mat2str (size (v)), islogical (v), issparse (v), ...", ...
%!    "            strjoin (cellstr (num2hex (double (v(:))))', ' '));", ...
%!    "  end", ...
%!    "end", ...
%!    "function run_call (k, text)", ...
%!    "  lastwarn ('', '');", ...
%!    "  printf ('call %s\\n', text);", ...
%!    "  try", ...
%!    "    out = cell (1, k);", ...
%!    "    if (k == 0) evalin ('base', text); else [out{:}] = evalin ('base', text); end", ...
%!    "    for i = 1:k show (out{i}); end", ...
%!    "  catch err", ...
%!    "    printf ('  error [%s] [%s]\\n', err.identifier, err.message);", ...
%!    "  end", ...
%!    "  [msg, id] = lastwarn ();", ...
%!    "  if (! isempty (id)) printf ('  warning [%s] [%s]\\n', id, msg); end", ...
%!    "end");
%!  for k = 1:rows (calls)
%!    fprintf (fid, "run_call (%d, '%s');\n", calls{k, 1}, strrep (calls{k, 2}, "'", "''"));
%!  endfor
%!  fclose (fid);
%!  [status, out] = system (sprintf ("octave-cli -q -H --no-window-system '%s' 2>/dev/null", script));
%!  assert (status, 0, out);
%!endfunction

%!test
%! [mex_dir, oct_dir] = form_dirs ();
%! assert (isfile (fullfile (mex_dir, "lse_combine.mex")));
%! assert (isfile (fullfile (oct_dir, "lse_combine.oct")));
%! folder = tempname (); mkdir (folder);
%! cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (folder, "s"));
%! fid = fopen (fullfile (folder, "m.txt"), "w"); fprintf (fid, "1 0 1\n0 x 1\n"); fclose (fid);
%! ## Outputs asked for, then the call.
%! calls = {1, "text_slice (f, [1 2], [1 2])"; 1, "lse_combine ([])"; 1, "lse_combine (zeros (1, 0))"; 1, "lse_combine (1:3, 2)";
%!          1, "lse_combine (reshape (1:12, 2, 3, 2), 0)"; 1, "lse_combine (zeros (0, 3), 1)";
%!          1, "lse_combine (int8 (1))"; 1, "lse_combine (\"ab\")"; 1, "lse_combine (ones (2))";
%!          1, "lse_combine ([1 2], [1 2 3])"; 1, "lse_combine ()"; 0, "lse_combine (1, 2)";
%!          1, "lse_combine (single (1), 2)"; 1, "lse_combine (1 + 2i, 2)"; 1, "lse_combine (sparse (1), 2)";
%!          1, "text_slice (f, [1 2], [3 1])"; 1, "text_slice (f, [], [1 2])"; 1, "text_slice (f, zeros (1, 0), 1)";
%!          1, "text_slice (f, int32 ([1 2]), true)"; 1, "text_slice (f, 3, 1)"; 1, "text_slice (f, [2 1], 1)";
%!          1, "text_slice ([f \"_none\"], 1, 1)"; 1, "text_slice (f, 1)"; 1, "text_slice (1, 1, 1)";
%!          3, "text_to_bits (f)"; 1, "text_to_bits (f)"; 2, "text_size (f)";
%!          1, "bits_slice (uint8 ([5; 6]), [2 1], [1 2 3])"; 1, "bits_slice (uint8 (zeros (2, 0)), [], [])";
%!          1, "bits_slice ([5; 6], 1, 1)"; 1, "bits_slice (uint8 ([5; 6]), 3, 1)";
%!          1, "allele_cost ([0 0], 0, struct (\"A\", 1, \"B\", 0), 1, struct (\"nSnp\", 1, \"nDim\", 1, \"nPaternal\", 1, \"nMaternal\", 1, \"isSame\", 0))";
%!          2, "allele_slope ([0 0], 2, struct (\"A\", 1, \"B\", 0), 1, struct (\"nSnp\", 1, \"nDim\", 1, \"nPaternal\", 1, \"nMaternal\", 1, \"isSame\", 0))";
%!          1, "allele_slope ([0 0], 2, struct (\"A\", 1, \"B\", 0), 1, struct (\"nSnp\", 1))";
%!          1, "allele_cost ([0 0], 0, struct (\"A\", {}), 1, 1)";
%!          4, "hmm_smooth ([0.2 0.5; 0.8 0.5], zeros (2, 4), [0.5 0.5], 2, 2)";
%!          2, "hmm_smooth ([0.2 0.5; 0.8 0.5], zeros (2, 4), [0.5 0.5], 2, 2)";
%!          5, "hmm_smooth ([0.2 0.5; 0.8 0.5], zeros (2, 4), [0.5 0.5], 2, 2)";
%!          2, "hmm_decode ([0.2 0.5; 0.8 0.5], zeros (2, 4), [0.5 0.5], 2, 2)";
%!          1, "hmm_decode ([0.2 0.5; 0.8 0.5], zeros (2, 4), [0.5 0.5], 2)";
%!          0, "text_dump ([1 2; 3 4], [f \".out\"], \" %g\")"; 1, "text_slice ([f \".out\"], [1 2], [1 2])";
%!          1, "text_dump ([1 2; 3 4], [f \".out\"], \" %g\")"; 0, "text_dump ([1 2], f, 5)"};
%! a = session (mex_dir, calls, folder);
%! b = session (oct_dir, calls, folder);
%! assert (numel (strfind (a, "\ncall ")) + 1, rows (calls));
%! la = strsplit (a, "\n"); lb = strsplit (b, "\n");
%! assert (numel (la), numel (lb));
%! for k = 1:numel (la)
%!   assert (lb{k}, la{k});
%! endfor
%! ## The record says what it should: an error, a warning, a result.
%! assert (! isempty (strfind (a, "error [lse_combine:notRealDouble] [lse_combine: Inputs must be real double arrays]")));
%! assert (! isempty (strfind (a, "warning [text_slice:notNumber]")));
%! assert (! isempty (strfind (a, "uint8 [2 3] logical=0")));
