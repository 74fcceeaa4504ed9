## NAMES = module_names ()
## The modules of calls/registry.txt, in its order, as a cell row.
function names = module_names ()
  here = fileparts (mfilename ("fullpath"));
  text = fileread (fullfile (here, "..", "..", "calls", "registry.txt"));
  names = {};
  for line = strsplit (text, "\n")
    words = strsplit (strtrim (line{1}));
    if (! isempty (words{1}) && words{1}(1) != "#")
      names{end+1} = words{1};
    endif
  endfor
endfunction
