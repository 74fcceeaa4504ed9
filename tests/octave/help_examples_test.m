## The help files as a user meets them: every example and recipe runs as
## pasted in a fresh octave-cli (empty folder, only the modules' folder on
## the path), prints what its help says it prints and leaves no file behind;
## the first lines serve lookfor; Contents.m lists the nine; an installed
## folder of modules and help files gives both, with no shadowing.

%!function d = help_dir ()
%!  d = fullfile (fileparts (which ("help_blocks")), "..", "..", "matlab");
%!endfunction

## Lines as printed, blanks runs folded, blank lines dropped.
%!function c = printed_lines (text)
%!  c = strtrim (regexprep (strsplit (text, "\n"), '\s+', " "));
%!  c = c(! cellfun (@isempty, c));
%!endfunction

%!function s = h1_summary (name)
%!  first = strsplit (fileread (fullfile (help_dir (), [name ".m"])), "\n"){1};
%!  s = regexprep (first, ['^%' upper(name) '  '], "");
%!endfunction

## First line "%NAME  summary" of at most 75 characters, then a blank
## comment line; every module has an example with a stated result.
%!test
%! for name = module_names ()
%!   [blocks, lines] = help_blocks (fullfile (help_dir (), [name{1} ".m"]));
%!   first = ["%" lines{1}];
%!   assert (numel (first) <= 75, "%s: first line has %d characters", name{1}, numel (first));
%!   assert (strncmp (first, ["%" upper(name{1}) "  "], numel (name{1}) + 3), name{1});
%!   assert (any (first(end) == ".!"), name{1});
%!   assert (isempty (strtrim (lines{2})), "%s: no blank line after the first", name{1});
%!   assert (numel (blocks) >= 1, "%s has no example", name{1});
%!   for b = blocks
%!     assert (! isempty (b.code) && ! isempty (b.expected), ...
%!             "%s line %d: example without code or stated output", name{1}, b.line);
%!   endfor
%! endfor

## Every block as pasted, in a fresh octave-cli.
%!test
%! mexdir = fileparts (which ("text_slice"));
%! ran = 0;
%! for name = module_names ()
%!   for b = help_blocks (fullfile (help_dir (), [name{1} ".m"]))
%!     [out, status, left] = run_help_block (b.code, mexdir);
%!     where = sprintf ("%s.m line %d (%s)", name{1}, b.line, b.title);
%!     assert (status == 0, "%s failed:\n%s", where, out);
%!     got = printed_lines (out);
%!     if (! isequal (got, printed_lines (strjoin (b.expected, "\n"))))
%!       error ("%s prints\n  %s\nits help says\n  %s", where, strjoin (got, "\n  "), ...
%!              strjoin (b.expected, "\n  "));
%!     endif
%!     assert (isempty (left), "%s leaves %s in its folder", where, strjoin (left, ", "));
%!     ran++;
%!   endfor
%! endfor
%! assert (ran >= 14);

## Every block holds in MATLAB too, which cannot run here: no call or
## syntax of Octave's own, and no disp, whose spacing differs between the
## hosts (fprintf prints the same bytes in both). Quoted text and comments
## are left out of the search.
%!test
%! octave_only = {'\<fputs\>', '\<puts\>', '\<fdisp\>', '\<printf\>', '\<disp\>', '"', ...
%!                '\<end(if|for|while|function|_try_catch|_unwind_protect)\>', '\<unwind_protect\>', ...
%!                '!', '#', '\+\+', '[-+*/]='};
%! for name = module_names ()
%!   for b = help_blocks (fullfile (help_dir (), [name{1} ".m"]))
%!     code = regexprep (b.code, "(?<![\\w)\\]}.'])'([^'\n]|'')*'", "''");
%!     code = regexprep (code, '%[^\n]*', "");
%!     for k = 1:numel (octave_only)
%!       hit = regexp (code, octave_only{k}, "match", "once");
%!       assert (isempty (hit), "%s.m line %d (%s): '%s' does not run in MATLAB as in Octave", ...
%!               name{1}, b.line, b.title, hit);
%!     endfor
%!   endfor
%! endfor

## The extractor sees what a reader sees: a block ends at a blank comment
## line, its output starts at "prints:", prose after it is not code.
%!test
%! f = [tempname() ".m"];
%! fid = fopen (f, "w");
%! fputs (fid, ["%F  One line.\n%\n%   Example (two lines\n%   of title):\n%     a = 1;\n" ...
%!              "%     disp(a + 1)\n%   prints:\n%     2\n%   Prose, not code.\n%     b = 3;\n%\n" ...
%!              "%   Recipe:\n%     disp(4)\n%   prints:\n%     4\n\nfunction f\n"]);
%! fclose (fid);
%! [b, lines] = help_blocks (f);
%! delete (f);
%! assert (numel (b), 2);
%! assert (b(1).code, "a = 1;\ndisp(a + 1)");
%! assert (b(1).expected, {"2"});
%! assert (b(2).code, "disp(4)");
%! assert (numel (lines), 15);

## Contents.m names each module with the summary of its own first line.
%!test
%! [~, contents] = help_blocks (fullfile (help_dir (), "Contents.m"));
%! for name = module_names ()
%!   row = contents(! cellfun (@isempty, regexp (contents, ['^\s+' name{1} '\s+- '])));
%!   assert (numel (row) == 1, "Contents.m: %s listed %d times", name{1}, numel (row));
%!   assert (regexprep (row{1}, '^\s+\S+\s+- ', ""), h1_summary (name{1}));
%! endfor

## An installed folder (modules beside their help files and Contents.m):
## help of the folder lists the nine, lookfor finds each first line, help
## of a module prints its text and the module itself is what a call runs.
%!test
%! mexdir = fileparts (which ("text_slice"));
%! base = tempname ();
%! dest = fullfile (base, "snp_kernels");
%! mkdir (base); mkdir (dest);
%! unwind_protect
%!   for name = module_names ()
%!     copyfile (fullfile (help_dir (), [name{1} ".m"]), dest);
%!     copyfile (which (name{1}), dest);   # the module's own file, .mex or .oct
%!   endfor
%!   copyfile (fullfile (help_dir (), "Contents.m"), dest);
%!   code = ["help snp_kernels\n" ...
%!           "[f, t] = lookfor ('kept in the natural-log'); printf ('lookfor %s|%s\\n', f{1}, t{1});\n" ...
%!           "printf ('call %.4f\\n', lse_combine ([0 0]));\n" ...
%!           "help text_to_bits\n"];
%!   [out, status] = run_help_block (code, dest);
%!   assert (status == 0, "%s", out);
%!   for name = module_names ()
%!     listed = [name{1} '\s+- ' regexptranslate("escape", h1_summary (name{1}))];
%!     assert (! isempty (regexp (out, listed, "once")), "help snp_kernels does not list %s", name{1});
%!   endfor
%!   assert (! isempty (strfind (out, ["lookfor lse_combine|LSE_COMBINE  " h1_summary("lse_combine")])), "%s", out);
%!   assert (! isempty (strfind (out, "call 0.6931")), "%s", out);
%!   assert (! isempty (strfind (out, "ROW r OF P IS THE r-TH DATA ROW")), "%s", out);
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false);
%!   rmdir (base, "s");
%! end_unwind_protect

## The README's recipes are the help's, code and printed lines alike, so
## running the help's blocks runs them.
%!test
%! readme = fileread (fullfile (help_dir (), "..", "README.md"));
%! section = regexp (readme, '\n## Recipes\n(.*?)\n## ', "tokens", "once"){1};
%! all_blocks = [];
%! for name = module_names ()
%!   all_blocks = [all_blocks, help_blocks(fullfile (help_dir (), [name{1} ".m"]))];
%! endfor
%! lines = strsplit (section, "\n");
%! found = 0;
%! k = 1;
%! while (k <= numel (lines))
%!   if (! strncmp (lines{k}, "    ", 4))
%!     k++;
%!     continue;
%!   endif
%!   block = {};
%!   while (k <= numel (lines) && strncmp (lines{k}, "    ", 4))
%!     block{end+1} = lines{k}(5:end);
%!     k++;
%!   endwhile
%!   cut = find (strcmp (block, "% prints:"));
%!   assert (numel (cut) == 1, "README recipe without its printed lines:\n%s", strjoin (block, "\n"));
%!   code = strjoin (block(1:cut-1), "\n");
%!   printed = regexprep (block(cut+1:end), '^%\s+', "");
%!   match = strcmp ({all_blocks.code}, code);
%!   assert (any (match), "README recipe not in any help file:\n%s", code);
%!   assert (printed, all_blocks(find (match, 1)).expected);
%!   found++;
%! endwhile
%! assert (found, 6);
