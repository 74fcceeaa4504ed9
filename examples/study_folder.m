## folder = study_folder ("new"): a new temporary folder for an example's
## study files. study_folder () removes every folder made so by this
## process; it also runs by itself when Octave exits, and so when a TERM or
## HUP signal ends the run (Octave runs its atexit functions then, but no
## unwind_protect cleanup). Worker processes forked from this one inherit
## the list and never remove the client's folders.
function folder = study_folder (what)
  persistent made = {};
  persistent owner = [];
  if (nargin == 1)
    folder = tempname ();
    mkdir (folder);
    if (isempty (made))
      owner = getpid ();
      atexit ("study_folder");
    endif
    made{end+1} = folder;
    return;
  endif
  if (isempty (made) || getpid () != owner)
    return;
  endif
  confirm_recursive_rmdir (false, "local");
  for k = 1:numel (made)
    if (exist (made{k}, "dir"))
      rmdir (made{k}, "s");
    endif
  endfor
  made = {};
  atexit ("study_folder", false);
endfunction
