## [ok, seconds, peak_kib] = numpy_peer (mode, file)
## Runs bench/text_files_numpy.py with the first python3 on the PATH that
## has numpy (Debian's python3-numpy serves the system interpreter, which a
## user's own python3 may shadow). ok is false when none has it.
function [ok, seconds, peak_kib] = numpy_peer (mode, file)
  script = fullfile (fileparts (mfilename ("fullpath")), "text_files_numpy.py");
  cmd = sprintf (["for p in $(which -a python3 2>/dev/null); do " ...
                  "\"$p\" '%s' %s '%s' 1 && exit 0; done; exit 2"], script, mode, file);
  [status, out] = system (cmd);
  ok = status == 0;
  seconds = NaN;
  peak_kib = NaN;
  if (ok)
    v = sscanf (out, "%f %f");
    seconds = v(1);
    if (numel (v) > 1)
      peak_kib = v(2);
    endif
  endif
endfunction
