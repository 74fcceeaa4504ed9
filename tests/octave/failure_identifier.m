## ID = failure_identifier (MODULE, MESSAGE)
## The whole identifier "<module>:<reason>" that MODULE's failure table
## gives MESSAGE (a trailing newline ignored); "" when no row has it. The
## tables are the modules' own (calls/<name>.h), written out by the build
## into the file named by SNP_FAILURE_REASONS (unset: the one the build
## writes beside the folder of the modules on the path).
function id = failure_identifier (module, message)
  persistent rows;
  if (isempty (rows))
    file = getenv ("SNP_FAILURE_REASONS");
    if (isempty (file))
      file = fullfile (fileparts (which (module)), "..", "generated", "failure_reasons.txt");
    endif
    assert (! isempty (file) && exist (file, "file") == 2, ...
            "SNP_FAILURE_REASONS names no file of the modules' failure tables");
    lines = strsplit (fileread (file), "\n");
    lines = lines(! cellfun (@isempty, lines));
    rows = cellfun (@(l) strsplit (l, "\t"), lines, "UniformOutput", false);
  endif
  message = regexprep (message, '\n$', "");
  id = "";
  for k = 1:numel (rows)
    if (strcmp (rows{k}{1}, module) && strcmp (rows{k}{3}, message))
      id = [module ":" rows{k}{2}];
      return;
    endif
  endfor
endfunction
