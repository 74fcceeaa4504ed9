## -*- texinfo -*-
## @deftypefn {} {[@var{blocks}, @var{lines}] =} help_blocks (@var{file})
## The examples and recipes of a help file. A block starts at a comment line
## "Example..." or "Recipe..." (three blanks after the %); its code is the
## following lines indented by five or more, up to a line "prints:", after
## which the lines indented by five or more are what the code prints. A
## blank comment line or a line indented by three ends the block. Each block
## is a struct with fields title, code (one char row per line, newline
## separated), expected (cell of lines) and line (its first line number).
## @var{lines} is the help text, one cell per line, without the % signs.
## @end deftypefn
function [blocks, lines] = help_blocks (file)
  text = fileread (file);
  raw = strsplit (text, "\n");
  lines = {};
  for k = 1:numel (raw)
    if (isempty (raw{k}) || raw{k}(1) != "%")
      break;
    endif
    lines{end+1} = raw{k}(2:end);
  endfor
  blocks = struct ("title", {}, "code", {}, "expected", {}, "line", {});
  k = 1;
  while (k <= numel (lines))
    if (isempty (regexp (lines{k}, '^   (Example|Recipe)', "once")))
      k++;
      continue;
    endif
    b.title = strtrim (lines{k});
    b.line = k;
    code = {};
    expected = {};
    state = "intro";
    k++;
    while (k <= numel (lines))
      l = lines{k};
      indent = numel (l) - numel (regexprep (l, '^ *', ""));
      if (isempty (strtrim (l)))
        break;
      elseif (indent >= 5 && ! strcmp (state, "prints"))
        state = "code";
        code{end+1} = l(6:end);
      elseif (indent >= 5)
        expected{end+1} = strtrim (l);
      elseif (strcmp (strtrim (l), "prints:") && strcmp (state, "code"))
        state = "prints";
      elseif (strcmp (state, "intro"))
        ## the title's description, before the code
      else
        break;
      endif
      k++;
    endwhile
    b.code = strjoin (code, "\n");
    b.expected = expected;
    blocks(end+1) = b;
  endwhile
endfunction
