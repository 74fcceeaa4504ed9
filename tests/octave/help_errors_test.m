## Each module's help lists exactly the errors of its failure table: the
## message and the identifier of every row (the rows all modules share,
## out of memory and interrupts, are said once in the README), and nothing
## the table lacks. A help may instead point to another module's list.
%!function pairs = help_errors (name)
%!  ## {message, identifier} of the "Errors (message, identifier):" block,
%!  ## a message alone on its line taking the identifier of the next.
%!  text = strsplit (fileread (which ([name ".m"])), "\n");
%!  pairs = {};
%!  k = find (! cellfun (@isempty, regexp (text, '^%\s+Errors \(message, identifier\):')), 1);
%!  if (isempty (k))
%!    return;
%!  endif
%!  pending = {};
%!  for line = text(k + 1:end)
%!    l = line{1};
%!    if (isempty (regexp (l, '^%\s+\S', "once")))
%!      break;
%!    endif
%!    m = regexp (l, '^%\s+"(.*)"\s+(\w+:\w+)( \(each\))?\s*$', "tokens", "once");
%!    if (! isempty (m))
%!      pending{end+1} = m{1};
%!      for p = pending
%!        pairs(end+1, :) = {p{1}, m{2}};
%!      endfor
%!      pending = {};
%!      continue;
%!    endif
%!    m = regexp (l, '^%\s+"(.*)"\s*$', "tokens", "once");
%!    if (! isempty (m))
%!      pending{end+1} = m{1};
%!      continue;
%!    endif
%!    m = regexp (l, '^%\s+(\w+:\w+)( \(each\))?\s*$', "tokens", "once");
%!    if (! isempty (m))
%!      for p = pending
%!        pairs(end+1, :) = {p{1}, m{1}};
%!      endfor
%!      pending = {};
%!    endif
%!  endfor
%!endfunction
%!function rows = table_errors (name)
%!  ## {message, identifier} of the module's own table rows.
%!  lines = strsplit (fileread (getenv ("SNP_FAILURE_REASONS")), "\n");
%!  rows = {};
%!  shared = {"outOfMemory", "arrayTooLarge", "interrupted"};
%!  for l = lines
%!    f = strsplit (l{1}, "\t");
%!    if (numel (f) == 3 && strcmp (f{1}, name) && ! any (strcmp (f{2}, shared)))
%!      rows(end+1, :) = {f{3}, [name ":" f{2}]};
%!    endif
%!  endfor
%!endfunction
%!function s = as_text (pairs)
%!  s = sort (cellfun (@(m, i) [m " | " i], pairs(:, 1), pairs(:, 2), "UniformOutput", false));
%!endfunction

%!test
%! names = module_names ();
%! listed = 0;
%! for k = 1:numel (names)
%!   name = names{k};
%!   help_pairs = help_errors (name);
%!   if (isempty (help_pairs))
%!     ## The help names the module whose list holds its errors.
%!     txt = fileread (which ([name ".m"]));
%!     other = regexp (txt, 'Errors: those of (\w+)', "tokens", "once");
%!     assert (! isempty (other), [name ": its help lists no errors"]);
%!     mine = table_errors (name);
%!     theirs = table_errors (lower (other{1}));
%!     assert (strrep (as_text (mine), [name ":"], ""), strrep (as_text (theirs), [lower(other{1}) ":"], ""));
%!     continue;
%!   endif
%!   tab = table_errors (name);
%!   ## A help may shorten a long message to its start and "...".
%!   for r = 1:size (help_pairs, 1)
%!     m = help_pairs{r, 1};
%!     if (numel (m) > 4 && strcmp (m(end-3:end), " ..."))
%!       hit = strcmp (tab(:, 2), help_pairs{r, 2}) & strncmp (tab(:, 1), m(1:end-4), numel (m) - 4);
%!       tab(hit, 1) = {m};
%!     endif
%!   endfor
%!   h = as_text (help_pairs);  t = as_text (tab);
%!   assert (setdiff (h, t), cell (0, 1), [name ": in the help, not the table"]);
%!   assert (setdiff (t, h), cell (0, 1), [name ": in the table, not the help"]);
%!   assert (numel (h), numel (t), [name ": a row listed twice"]);
%!   listed += 1;
%! endfor
%! assert (listed > 0);

## Contents.m lists every module once, under the group its registry line
## names, the groups in the order of their first module.
%!test
%! reg = strsplit (fileread (fullfile (fileparts (which ("module_names")), "..", "..", "calls", "registry.txt")), "\n");
%! want = {};
%! for l = reg
%!   w = regexp (strtrim (l{1}), '^([a-z_0-9]+)\s+\S+\s+\S+\s+\S+\s+\S+\s+(.+)$', "tokens", "once");
%!   if (! isempty (w) && l{1}(1) != "#")
%!     if (isempty (want) || ! strcmp (want{end}{1}, w{2}))
%!       want{end+1} = {w{2}, {}};
%!     endif
%!     want{end}{2}{end+1} = w{1};
%!   endif
%! endfor
%! lines = strsplit (fileread (which ("Contents.m")), "\n");
%! got = {};
%! for l = lines
%!   g = regexp (l{1}, '^% (\S.*\S)\s*$', "tokens", "once");
%!   m = regexp (l{1}, '^%   ([a-z_0-9]+)\s+- ', "tokens", "once");
%!   if (! isempty (m))
%!     got{end}{2}{end+1} = m{1};
%!   elseif (! isempty (g) && isempty (strfind (g{1}, ":")) && isempty (regexp (g{1}, '[.,;]', "once")))
%!     got{end+1} = {g{1}, {}};
%!   endif
%! endfor
%! got = got(cellfun (@(x) ! isempty (x{2}), got));
%! ## The m-file functions of matlab/functions.txt have a group of their own.
%! fns = regexp (fileread (fullfile (fileparts (which ("module_names")), "..", "..", "matlab", "functions.txt")), ...
%!               '^(\w+)\.m\s*$', "tokens", "lineanchors");
%! fns = cellfun (@(t) t{1}, fns, "UniformOutput", false);
%! got = got(cellfun (@(x) ! all (ismember (x{2}, fns)), got));
%! assert (numel (got), numel (want));
%! for k = 1:numel (want)
%!   assert (got{k}{1}, want{k}{1});
%!   assert (got{k}{2}, want{k}{2});
%! endfor
