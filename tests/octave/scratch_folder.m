## [FOLDER, CLEANUP] = scratch_folder ()
## A new empty folder of the calling test's own. It goes, with everything
## in it, when CLEANUP is cleared (at the latest when the caller returns,
## also on an error).
function [folder, cleanup] = scratch_folder ()
  folder = tempname ();
  mkdir (folder);
  cleanup = onCleanup (@() remove_tree (folder));
endfunction

function remove_tree (folder)
  if (exist (folder, "dir"))
    confirm_recursive_rmdir (false, "local");
    rmdir (folder, "s");
  endif
endfunction
