## The functions written in Octave/MATLAB (matlab/functions.txt) meet the
## help conventions of the modules: "%NAME  summary." first line of at most
## 75 characters, then a blank comment line; every Example block runs as
## pasted in a fresh octave-cli and prints what its help says; `help` and
## `lookfor` find them beside the modules; each has %!test blocks and the
## HMM ones a %!demo.

%!function names = function_names ()
%!  here = fileparts (which ("help_blocks"));
%!  text = fileread (fullfile (here, "..", "..", "matlab", "functions.txt"));
%!  names = {};
%!  for line = strsplit (text, "\n")
%!    l = strtrim (line{1});
%!    if (! isempty (l) && l(1) != "#" && ! strcmp (l, "snp_kernels.m"))
%!      names{end+1} = l(1:end-2);
%!    endif
%!  endfor
%!endfunction

## The help block of a function file (the comments after its function
## line), as a file of its own that help_blocks reads.
%!function [blocks, lines] = function_help_blocks (name, folder)
%!  raw = strsplit (fileread (which (name)), "\n");
%!  k = find (strncmp (raw, "function", 8), 1) + 1;
%!  out = {};
%!  while (k <= numel (raw) && ! isempty (raw{k}) && raw{k}(1) == "%")
%!    out{end+1} = raw{k}; k++;
%!  endwhile
%!  f = fullfile (folder, [name ".help"]);
%!  fid = fopen (f, "w"); fputs (fid, strjoin (out, "\n")); fclose (fid);
%!  [blocks, lines] = help_blocks (f);
%!endfunction

%!function c = printed_lines (text)
%!  c = strtrim (regexprep (strsplit (text, "\n"), '\s+', " "));
%!  c = c(! cellfun (@isempty, c));
%!endfunction

%!test
%! names = function_names ();
%! assert (numel (names) >= 5);
%! folder = tempname (); mkdir (folder);
%! cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (folder, "s"));
%! mexdir = fileparts (which ("text_slice"));
%! for name = names
%!   n = name{1};
%!   assert (strcmp (fileparts (which (n)), mexdir), "%s is not beside the modules", n);
%!   [blocks, lines] = function_help_blocks (n, folder);
%!   first = ["%" lines{1}];
%!   assert (numel (first) <= 75, "%s: first line has %d characters", n, numel (first));
%!   assert (strncmp (first, ["%" upper(n) "  "], numel (n) + 3), n);
%!   assert (any (first(end) == ".!"), n);
%!   assert (isempty (strtrim (lines{2})), "%s: no blank line after the first", n);
%!   assert (numel (blocks) >= 1, "%s has no example", n);
%!   for b = blocks
%!     [out, status, left] = run_help_block (b.code, mexdir);
%!     where = sprintf ("%s line %d (%s)", n, b.line, b.title);
%!     assert (status == 0, "%s failed:\n%s", where, out);
%!     got = printed_lines (out);
%!     if (! isequal (got, printed_lines (strjoin (b.expected, "\n"))))
%!       error ("%s prints\n  %s\nits help says\n  %s", where, strjoin (got, "\n  "), ...
%!              strjoin (b.expected, "\n  "));
%!     endif
%!     assert (isempty (left), "%s leaves %s behind", where, strjoin (left, ", "));
%!   endfor
%!   ## help shows the text; lookfor finds the first line.
%!   text = evalc (sprintf ("help %s", n));
%!   assert (! isempty (strfind (text, lines{1}(numel (n) + 4:end))), n);
%!   src = fileread (which (n));
%!   assert (! isempty (regexp (src, '^%!(test|error)', "lineanchors", "once")), "%s: no %%!test", n);
%! endfor
%! for n = {"hmm_path", "hmm_posterior"}
%!   assert (! isempty (regexp (fileread (which (n{1})), '^%!demo', "lineanchors", "once")), n{1});
%! endfor

## help snp_kernels (snp_kernels.m, for every install) and help <folder>
## (Contents.m) list the same calls, each with the summary of its own
## first line.
%!test
%! here = fileparts (which ("help_blocks"));
%! overview = fileread (fullfile (here, "..", "..", "matlab", "snp_kernels.m"));
%! contents = fileread (fullfile (here, "..", "..", "matlab", "Contents.m"));
%! rows_of = @(t) regexp (t, '^%   (\w+) +- (.*)$', "tokens", "lineanchors", "dotexceptnewline");
%! a = rows_of (overview); b = rows_of (contents);
%! assert (numel (a), numel (b));
%! for k = 1:numel (a)
%!   assert (a{k}, b{k});
%!   first = strsplit (fileread (fullfile (here, "..", "..", "matlab", [a{k}{1} ".m"])), "\n");
%!   first = first(strncmp (first, "%", 1)){1};
%!   assert (strtrim (regexprep (first, '^%\w+ +', "")), strtrim (a{k}{2}), a{k}{1});
%! endfor
%! names = cellfun (@(r) r{1}, a, "UniformOutput", false);
%! assert (all (ismember ([module_names(), function_names()], names)));
