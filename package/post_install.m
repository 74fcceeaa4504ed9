## post_install (desc): run by pkg install after the files are in place.
## The modules sit beside their help files in the package's folder, so the
## architecture folder stays empty and pkg does not make it; pkg test looks
## in it all the same and stops at a missing one. Make it.
function post_install (desc)
  if (isfield (desc, "archprefix") && ! isempty (desc.archprefix) && ! isfolder (desc.archprefix))
    mkdir (desc.archprefix);
  endif
endfunction
