## -*- texinfo -*-
## @deftypefn {} {[@var{out}, @var{status}, @var{left}] =} run_help_block (@var{code}, @var{mexdir})
## Runs @var{code} as pasted into a fresh octave-cli whose path holds only
## @var{mexdir} besides Octave's own, in an empty temporary folder. Returns
## what it printed (stdout and stderr), its exit status and the names of the
## files it left in that folder.
## @end deftypefn
function [out, status, left] = run_help_block (code, mexdir)
  base = tempname ();
  mkdir (base);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (base, "s"));
  run = fullfile (base, "run");
  mkdir (run);
  script = fullfile (base, "pasted.m");
  fid = fopen (script, "w");
  fputs (fid, [code "\n"]);
  fclose (fid);
  octave = fullfile (OCTAVE_HOME (), "bin", "octave-cli");
  setup = sprintf ("addpath('%s'); cd('%s'); source('%s');", mexdir, run, script);
  [status, out] = system (sprintf ("'%s' -q -H --norc --no-window-system --eval \"%s\" 2>&1", ...
                                   octave, setup));
  listing = dir (run);
  left = setdiff ({listing.name}, {".", ".."});
endfunction
