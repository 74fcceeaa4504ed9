## Calls each of the nine modules once on a small valid input and checks the
## result against a value known independently; prints one line per module.
## Used against every way of installing the modules (CMake build, CMake
## install, build_modules, the Octave package). Run with the modules on the
## path; exits non-zero on the first failure.
1;
function check (name, ok)
  if (! ok)
    error ("call_each_module:failed", "%s gave a wrong result", name);
  endif
  printf ("  %-13s ok\n", name);
endfunction

function check_help (name)
  txt = evalc (sprintf ("help %s", name));
  if (isempty (strfind (txt, upper (name))))
    error ("call_each_module:noHelp", "help %s shows no help text", name);
  endif
endfunction

## Every module of calls/registry.txt must be there, as a module (not
## shadowed by a script of the same name).
addpath (fileparts (mfilename ("fullpath")));
names = module_names ();
present = cellfun (@(n) exist (n) == 3, names);
if (! all (present))
  error ("call_each_module:missing", "missing modules: %s", strjoin (names(! present), ", "));
endif

if (exist ("lse_combine") == 3)
  check ("lse_combine", abs (lse_combine ([0 0]) - log (2)) < 1e-15);
endif

## The one-SNP model of the worked example: genotype 0 gives 2 log 2.
X = [0 0]; G = 0; C = struct ("A", 1, "B", 0); W = 1;
P = struct ("nSnp", 1, "nDim", 1, "nPaternal", 1, "nMaternal", 1, "isSame", 0);
if (exist ("allele_cost") == 3)
  check ("allele_cost", abs (allele_cost (X, G, C, W, P) - 2 * log (2)) < 1e-15);
endif
if (exist ("allele_slope") == 3)
  [g, H] = allele_slope (X, 2, C, W, P);
  check ("allele_slope", isequal (g, [-0.5; -0.5]) && isequal (H, diag ([0.25 0.25])));
endif

## Two states, two positions, one event kind that never enters: posterior
## equals the normalised emissions, and with every step scoring 0 (a factor
## 1 for each of the four pairs) the likelihood is (1/2)(0.2 + 0.8)(0.5 + 0.5).
Em = [0.2 0.5; 0.8 0.5]; St = zeros (2, 4); Ev = [0.5 0.5];
if (exist ("hmm_smooth") == 3)
  [post, logZ] = hmm_smooth (Em, St, Ev, 2, 2);
  check ("hmm_smooth", max (abs (post(:, 1) - [0.2; 0.8])) < 1e-12 ...
         && abs (logZ - log (0.5)) < 1e-12);
endif
if (exist ("hmm_decode") == 3)
  [path, score] = hmm_decode (Em, St, Ev, 2, 2);
  check ("hmm_decode", isequal (path, [1 0]) && abs (score - log (0.5 * 0.8 * 0.5)) < 1e-12);
endif

f = [tempname() ".txt"];
unwind_protect
  M = [1 0 1; 0 1 1];
  if (exist ("text_dump") == 3)
    text_dump (M, f, " %d");
    check ("text_dump", isequal (fileread (f), sprintf (" 1 0 1\n 0 1 1\n")));
  else
    fid = fopen (f, "w"); fprintf (fid, " 1 0 1\n 0 1 1\n"); fclose (fid);
  endif
  if (exist ("text_slice") == 3)
    check ("text_slice", isequal (text_slice (f, [1 2], [3]), [1; 1]));
  endif
  if (exist ("text_to_bits") == 3)
    [B, R, Cc] = text_to_bits (f);
    check ("text_to_bits", isequal (B, uint8 ([5; 6])) && R == 2 && Cc == 3);
  endif
  if (exist ("bits_slice") == 3)
    check ("bits_slice", isequal (bits_slice (uint8 ([5; 6]), [2 1], [1 2 3]), ...
                                  uint8 ([0 1 1; 1 0 1])));
  endif
unwind_protect_cleanup
  if (exist (f, "file"))
    delete (f);
  endif
end_unwind_protect

## The numeric modules give exactly the recorded bits: a build path that
## lost a numeric flag, or compiled another order of operations, differs.
if (all (present))
  recorded = fullfile (fileparts (mfilename ("fullpath")), "recorded_bits.txt");
  [problem, value] = bit_problems ();
  lines = {};
  for k = 1:numel (problem)
    lines{end+1} = sprintf ("%s: %s", problem{k}, strjoin (cellstr (num2hex (value{k}))', " "));
  endfor
  if (! isempty (getenv ("SNP_RECORD_BITS")))
    fid = fopen (recorded, "w"); fprintf (fid, "%s\n", lines{:}); fclose (fid);
  endif
  want = strsplit (strtrim (fileread (recorded)), "\n");
  for k = 1:numel (problem)
    if (k > numel (want) || ! strcmp (lines{k}, want{k}))
      error ("call_each_module:bits", "%s: not the recorded bits", problem{k});
    endif
  endfor
  printf ("  %d results with the recorded bits\n", numel (problem));
endif

for k = find (present)
  check_help (names{k});
endfor
printf ("%d modules called, help found for each\n", nnz (present));
