## G = compressed_copy (F, TOOL)
## A copy of file F compressed by Debian's TOOL ("gzip" or "bgzip"), under a
## temporary name ending in .gz. The caller deletes it.
function g = compressed_copy (f, tool)
  g = [tempname() ".gz"];
  if (strcmp (tool, "gzip"))
    tool = "gzip -n";
  endif
  [status, out] = system (sprintf ("%s -c '%s' > '%s'", tool, f, g));
  if (status != 0)
    error ("compressed_copy:failed", "%s failed: %s", tool, out);
  endif
endfunction
