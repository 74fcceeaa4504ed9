## The refusal tables of tests/refusal_tables (see README.txt there) in the
## real host: every row's call, with each of its values, must give what the
## row says: a result, or the module's own error (identifier "<module>:...")
## with the row's message. A crash would end this octave-cli and fail the
## file.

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
%!      if (isempty (line) || line(1) == "#")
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

%!function [name, args, nout] = base_call (base, folder)
%!  P = struct ("nSnp", 1, "nDim", 1, "nPaternal", 1, "nMaternal", 1, "isSame", 0);
%!  C = struct ("A", 1, "B", 0);
%!  ## nDim 0 and two negative candidate counts whose product is the one weight.
%!  negative = {zeros(0, 0), 1, struct("A", zeros (1, 0), "B", 0), 1, ...
%!              struct("nSnp", 1, "nDim", 0, "nPaternal", -1, "nMaternal", -1, "isSame", 0)};
%!  hmm = {[0.2 0.5; 0.8 0.5], [eye(2) 1-eye(2)], [0.9 0.1], 2, 2, 0};
%!  name = strtok (base, "/");
%!  switch (base)
%!    case "lse_combine",     args = {[0 1 2], [3 4 5]}; nout = 1;
%!    case "lse_combine/one", args = {[0 1 2]}; nout = 1;
%!    case "allele_cost",     args = {[0 0], 1, C, 1, P}; nout = 1;
%!    case "allele_slope",    args = {[0 0], 1, C, 1, P}; nout = 2;
%!    case "allele_cost/negative",  args = negative; nout = 1;
%!    case "allele_slope/negative", args = negative; nout = 2;
%!    case "hmm_smooth",      args = hmm; nout = 4;
%!    case "hmm_decode",      args = hmm; nout = 2;
%!    case "bits_slice",      args = {uint8([13 1; 5 0]), [1 2], [1 9 16]}; nout = 1;
%!    case "text_slice",      args = {fullfile(folder, "numbers.txt"), [1 2], [1 3]}; nout = 1;
%!    case "text_to_bits",    args = {fullfile(folder, "bits.txt")}; nout = 3;
%!    case "text_dump",       args = {[1 2; 3 4], fullfile(folder, "out.txt"), " %d"}; nout = 0;
%!    otherwise, error ("no base call %s", base);
%!  endswitch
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
%!    endif
%!  end_try_catch
%!endfunction

%!function check_module (module)
%!  folder = tempname ();
%!  mkdir (folder);
%!  unwind_protect
%!    fid = fopen (fullfile (folder, "numbers.txt"), "w");
%!    fprintf (fid, "1 2 3\n4 5 6\n7 8 9\n"); fclose (fid);
%!    fid = fopen (fullfile (folder, "bits.txt"), "w");
%!    fprintf (fid, "1 0 1\n0 1 1\n"); fclose (fid);
%!    rows = read_tables ();
%!    bases = unique ({rows.base});
%!    bases = bases(strcmp (strtok (bases, "/"), module));
%!    assert (! isempty (bases), ["no table for " module]);
%!    problems = {};
%!    for b = 1:numel (bases)
%!      mine = rows(strcmp ({rows.base}, bases{b}));
%!      [name, base_args, base_nout] = base_call (bases{b}, folder);
%!      problems = [problems, coverage(bases{b}, mine, base_args, base_nout)];
%!      for r = 1:numel (mine)
%!        row = mine(r);
%!        for l = 1:numel (row.labels)
%!          args = base_args;
%!          nout = base_nout;
%!          label = row.labels{l};
%!          switch (row.target)
%!            case "inputs"
%!              n = str2double (label);
%!              args = [base_args, {1, 1, 1}](1:n);
%!            case "outputs"
%!              nout = str2double (label);
%!            otherwise
%!              [pos, field] = strtok (row.target, ".");
%!              pos = str2double (pos);
%!              if (isempty (field))
%!                args{pos} = value_of (label, base_args{pos}, folder);
%!              else
%!                args{pos}.(field(2:end)) = value_of (label, [], folder);
%!              endif
%!          endswitch
%!          p = run_call (name, args, nout, row.expected);
%!          if (! isempty (p))
%!            problems{end+1} = sprintf ("%s, %s %s = %s: expected '%s', %s", row.where, ...
%!                                       bases{b}, row.target, label, row.expected, p);
%!          endif
%!        endfor
%!      endfor
%!    endfor
%!    if (! isempty (problems))
%!      error ("%d rows failed:\n%s", numel (problems), strjoin (problems, "\n"));
%!    endif
%!  unwind_protect_cleanup
%!    confirm_recursive_rmdir (false, "local");
%!    rmdir (folder, "s");
%!  end_unwind_protect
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

%!test check_module ("lse_combine")
%!test check_module ("allele_cost")
%!test check_module ("allele_slope")
%!test check_module ("hmm_smooth")
%!test check_module ("hmm_decode")
%!test check_module ("text_slice")
%!test check_module ("text_to_bits")
%!test check_module ("bits_slice")
%!test check_module ("text_dump")
