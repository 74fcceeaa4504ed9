## The refusal tables of tests/refusal_tables (see README.txt there) in the
## real host: every row's call, with each of its values, must give what the
## row says: a result, or the module's own error with the row's message and
## the identifier "<module>:<reason>" the module's failure table gives it.
## Then a sweep: every input of every base call replaced in turn by values
## of every wrong class and shape, and every input and output count
## tried: each call must return or raise the module's own error. A crash would end this octave-cli and fail the file.

%!function rows = read_tables ()
%!  ## One struct per row and base: base, target, labels, expected.
%!  here = fileparts (file_in_loadpath ("refusal_tables_test.m"));
%!  folder = fullfile (here, "..", "refusal_tables");
%!  files = dir (fullfile (folder, "*.table"));
%!  rows = struct ("base", {}, "target", {}, "labels", {}, "expected", {}, "where", {});
%!  for f = 1:numel (files)
%!    text = fileread (fullfile (folder, files(f).name));
%!    lines = strsplit (text, "\n");
%!    bases = {};
%!    for k = 1:numel (lines)
%!      line = strtrim (lines{k});
%!      if (isempty (line) || line(1) == "#" || strncmp (line, "call ", 5) ...
%!          || strncmp (line, "fixture ", 8))
%!        continue;
%!      endif
%!      where = sprintf ("%s:%d", files(f).name, k);
%!      if (strncmp (line, "==", 2))
%!        bases = strsplit (strtrim (line(3:end)));
%!        continue;
%!      endif
%!      parts = strtrim (strsplit (line, "|"));
%!      assert (numel (parts) == 3 && ! isempty (bases), ["bad row " where]);
%!      targets = strsplit (parts{1});
%!      labels = expand (strsplit (parts{2}));
%!      for b = 1:numel (bases)
%!        for t = 1:numel (targets)
%!          rows(end+1) = struct ("base", bases{b}, "target", targets{t}, ...
%!                                "labels", {labels}, "expected", parts{3}, "where", where);
%!        endfor
%!      endfor
%!    endfor
%!  endfor
%!endfunction

%!function labels = expand (names)
%!  groups.classes = {"int32", "single", "logical", "uint8", "complex", "sparse", ...
%!                    "cell", "struct", "handle", "char"};
%!  groups.empties = {"int32([])", "single([])", "logical([])", "uint8([])", ...
%!                    "complex([])", "sparse([])", "{}", "struct([])", "''", "[]", ...
%!                    "zeros(0,3)", "ones(3,0)"};
%!  groups.numbers = {"NaN", "Inf", "-Inf", "0.5", "-1", "2^31", "1e300"};
%!  groups.outsized = {"zeros(2^31,0)", "zeros(0,2^31)"};
%!  labels = {};
%!  for k = 1:numel (names)
%!    if (names{k}(1) == "@")
%!      labels = [labels, groups.(names{k}(2:end))];
%!    else
%!      labels{end+1} = names{k};
%!    endif
%!  endfor
%!endfunction

%!function all = every_label ()
%!  all = expand ({"@classes", "@empties", "zeros(2,2,2)", "@numbers", "@outsized"});
%!endfunction

%!function v = value_of (label, base_value, folder)
%!  switch (label)
%!    case "int32",       v = int32 (1);
%!    case "single",      v = single (1);
%!    case "logical",     v = true;
%!    case "uint8",       v = uint8 (1);
%!    case "complex",     v = 1 + 2i;
%!    case "sparse",      v = sparse (1);
%!    case "cell",        v = {1};
%!    case "struct",      v = struct ("a", 1);
%!    case "handle",      v = @sin;
%!    ## A name that can be neither read nor created, and no number format.
%!    case "char",        v = fullfile (folder, "no_such_folder", "absent.txt");
%!    case "int32([])",   v = int32 ([]);
%!    case "single([])",  v = single ([]);
%!    case "logical([])", v = logical ([]);
%!    case "uint8([])",   v = uint8 ([]);
%!    case "complex([])", v = complex ([]);
%!    case "sparse([])",  v = sparse (0, 0);
%!    case "{}",          v = {};
%!    case "struct([])",  v = struct ([]);
%!    case "''",          v = "";
%!    case "[]",          v = [];
%!    case "zeros(0,3)",  v = zeros (0, 3);
%!    case "ones(3,0)",   v = ones (3, 0);
%!    case "zeros(2,2,2)", v = zeros (2, 2, 2);
%!    case "zeros(2^31,0)", v = zeros (2^31, 0);
%!    case "zeros(0,2^31)", v = zeros (0, 2^31);
%!    case "x0",          v = base_value([]);
%!    case "x2",          v = [base_value, base_value];
%!    case "2^31",        v = 2^31;
%!    otherwise,          v = str2double (label);
%!                        assert (! isnan (v) || strcmp (label, "NaN"), ["unknown value " label]);
%!  endswitch
%!endfunction

%!function text = table_text ()
%!  here = fileparts (file_in_loadpath ("refusal_tables_test.m"));
%!  folder = fullfile (here, "..", "refusal_tables");
%!  files = dir (fullfile (folder, "*.table"));
%!  text = "";
%!  for f = 1:numel (files)
%!    text = [text, fileread(fullfile (folder, files(f).name)), "\n"];
%!  endfor
%!endfunction

%!function write_fixtures (folder)
%!  ## The "fixture NAME | CONTENT" lines of the tables, \n for a line end,
%!  ## \t for a tab, \xHH for any byte.
%!  for t = regexp (table_text (), '(?m)^fixture\s+(\S+)\s*\|\s*(.*?)\s*$', "tokens")
%!    c = strrep (strrep (t{1}{2}, '\n', "\n"), '\t', "\t");
%!    while (! isempty (k = regexp (c, '\\x[0-9a-fA-F]{2}', "once")))
%!      c = [c(1:k-1), char(hex2dec (c(k+2:k+3))), c(k+4:end)];
%!    endwhile
%!    fid = fopen (fullfile (folder, t{1}{1}), "w");
%!    fwrite (fid, c);
%!    fclose (fid);
%!  endfor
%!endfunction

%!function v = arg_value (text, folder)
%!  ## An argument of a call line: number or [matrix], uint8 [..], 'text',
%!  ## file NAME, struct FIELD=VALUE ... (a number, or RxC for an empty matrix)
%!  if (text(1) == "'")
%!    v = text(2:end-1);
%!  elseif (strncmp (text, "file ", 5))
%!    v = fullfile (folder, strtrim (text(6:end)));
%!  elseif (strncmp (text, "struct ", 7))
%!    v = struct ();
%!    for t = regexp (text(8:end), '(\w+)=(\S+)', "tokens")
%!      rc = regexp (t{1}{2}, '^(\d+)x(\d+)$', "tokens", "once");
%!      if (isempty (rc))
%!        v.(t{1}{1}) = str2double (t{1}{2});
%!      else
%!        v.(t{1}{1}) = zeros (str2double (rc{1}), str2double (rc{2}));
%!      endif
%!    endfor
%!  elseif (strncmp (text, "uint8 ", 6))
%!    v = uint8 (str2num (text(7:end)));
%!  else
%!    v = str2num (text);
%!  endif
%!endfunction

%!function [name, args, nout] = base_call (base, folder)
%!  ## The "call BASE | NOUT | ARG | ..." line of the tables.
%!  for line = regexp (table_text (), '(?m)^call\s+([^|]*?)\s*\|(.*?)\s*$', "tokens")
%!    if (strcmp (line{1}{1}, base))
%!      parts = strtrim (strsplit (line{1}{2}, "|"));
%!      name = strtok (base, "/");
%!      nout = str2double (parts{1});
%!      args = cellfun (@(p) arg_value (p, folder), parts(2:end), "UniformOutput", false);
%!      return;
%!    endif
%!  endfor
%!  error ("no call line for the base %s", base);
%!endfunction

%!function problem = run_call (name, args, nout, expected)
%!  ## Empty when the outcome is the expected one, else what happened.
%!  problem = "";
%!  fills = [];
%!  if (strcmp (expected, "result"))
%!    fills = nout;
%!  elseif (strncmp (expected, "fills ", 6))
%!    fills = str2double (expected(7:end));
%!  endif
%!  try
%!    ## Named outputs, as a user asks for them: a cs-list would take an
%!    ## unset output silently.
%!    outs = strjoin (arrayfun (@(k) sprintf ("o%d", k), 1:nout, "UniformOutput", false), ", ");
%!    if (nout == 0)
%!      feval (name, args{:});
%!    else
%!      eval (sprintf ("[%s] = feval (name, args{:});", outs));
%!    endif
%!    if (isempty (fills))
%!      problem = "returned instead of an error";
%!    elseif (nout > fills)
%!      problem = sprintf ("returned %d outputs, %d expected", nout, fills);
%!    endif
%!  catch err
%!    mine = strncmp (err.identifier, [name ":"], numel (name) + 1);
%!    if (! isempty (fills))
%!      ## An output the module leaves unset: the host's own error.
%!      unset = ! mine && (! isempty (strfind (err.message, "undefined")));
%!      if (! (nout > fills && unset))
%!        problem = sprintf ("error '%s' (%s)", err.message, err.identifier);
%!      endif
%!    elseif (! mine || isempty (strfind (err.message, expected)))
%!      problem = sprintf ("error '%s' (%s)", err.message, err.identifier);
%!    elseif (! strcmp (err.identifier, failure_identifier (name, expected)))
%!      problem = sprintf ("identifier %s, the table of %s gives '%s'", err.identifier, ...
%!                         name, failure_identifier (name, expected));
%!    endif
%!  end_try_catch
%!endfunction

%!function check_module (module)
%!  [folder, cleanup] = scratch_folder ();
%!  write_fixtures (folder);
%!  rows = read_tables ();
%!  bases = unique ({rows.base});
%!  bases = bases(strcmp (strtok (bases, "/"), module));
%!  assert (! isempty (bases), ["no table for " module]);
%!  problems = {};
%!  for b = 1:numel (bases)
%!    mine = rows(strcmp ({rows.base}, bases{b}));
%!    [name, base_args, base_nout] = base_call (bases{b}, folder);
%!    problems = [problems, coverage(bases{b}, mine, base_args, base_nout)];
%!    for r = 1:numel (mine)
%!      row = mine(r);
%!      for l = 1:numel (row.labels)
%!        args = base_args;
%!        nout = base_nout;
%!        label = row.labels{l};
%!        switch (row.target)
%!          case "inputs"
%!            n = str2double (label);
%!            args = [base_args, {1, 1, 1}](1:n);
%!          case "outputs"
%!            nout = str2double (label);
%!          otherwise
%!            [pos, field] = strtok (row.target, ".");
%!            pos = str2double (pos);
%!            if (isempty (field))
%!              args{pos} = value_of (label, base_args{pos}, folder);
%!            else
%!              args{pos}.(field(2:end)) = value_of (label, [], folder);
%!            endif
%!        endswitch
%!        p = run_call (name, args, nout, row.expected);
%!        if (! isempty (p))
%!          problems{end+1} = sprintf ("%s, %s %s = %s: expected '%s', %s", row.where, ...
%!                                     bases{b}, row.target, label, row.expected, p);
%!        endif
%!      endfor
%!    endfor
%!  endfor
%!  if (! isempty (problems))
%!    error ("%d rows failed:\n%s", numel (problems), strjoin (problems, "\n"));
%!  endif
%!endfunction

%!function problems = coverage (base, rows, base_args, base_nout)
%!  ## Every value at every input and named field exactly once; every
%!  ## input and output count from 0 to one past the base's.
%!  problems = {};
%!  targets = unique ({rows.target});
%!  positions = arrayfun (@num2str, 1:numel (base_args), "UniformOutput", false);
%!  targets = unique ([targets, positions]);
%!  for t = 1:numel (targets)
%!    target = targets{t};
%!    given = [rows(strcmp ({rows.target}, target)).labels];
%!    switch (target)
%!      case "inputs",  want = arrayfun (@num2str, 0:numel (base_args) + 1, "UniformOutput", false);
%!      case "outputs", want = arrayfun (@num2str, 0:max (base_nout, 1) + 1, "UniformOutput", false);
%!      otherwise
%!        want = every_label ();
%!        pos = str2double (strtok (target, "."));
%!        if (! any (target == ".") && isstruct (base_args{pos}))
%!          want = [want, {"x0", "x2"}];
%!        endif
%!    endswitch
%!    missing = setdiff (want, given);
%!    [~, first] = unique (given);
%!    twice = given(setdiff (1:numel (given), first));
%!    extra = setdiff (given, want);
%!    if (! isempty (missing) || ! isempty (twice) || ! isempty (extra))
%!      problems{end+1} = sprintf ("%s %s: missing {%s}, twice {%s}, unknown {%s}", base, target, ...
%!                                 strjoin (missing, " "), strjoin (twice, " "), strjoin (extra, " "));
%!    endif
%!  endfor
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

%!function sweep_module (name)
%!  [folder, cleanup] = scratch_folder ();
%!  old = cd (folder);   # a file name given as a value lands here
%!  unwind_protect
%!    write_fixtures (folder);
%!    [~, base, max_out] = base_call (name, folder);
%!    vals = wrong_values ();
%!    nout = max (max_out, 1);
%!    assert (own_outcome (name, base, max_out), true);
%!    for p = 1:numel (base)
%!      for v = 1:numel (vals)
%!        args = base;
%!        args{p} = vals{v};
%!        assert (own_outcome (name, args, nout), true, sprintf ("%s input %d value %d", name, p, v));
%!      endfor
%!    endfor
%!    for k = 0:max_out + 1
%!      assert (own_outcome (name, base, k), true);
%!    endfor
%!    for n = 0:numel (base) + 1
%!      args = [base, {1}](1:min (n, numel (base) + 1));
%!      assert (own_outcome (name, args, min (nout, 1)), true);
%!    endfor
%!  unwind_protect_cleanup
%!    cd (old);
%!  end_unwind_protect
%!endfunction

%!test
%! names = module_names ();
%! assert (numel (names) > 0);
%! for m = 1:numel (names)
%!   check_module (names{m});
%! endfor

%!test
%! names = module_names ();
%! for m = 1:numel (names)
%!   sweep_module (names{m});
%! endfor
