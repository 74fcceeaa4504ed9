## Faults of the environment for the file modules in the real host: full
## and endless devices, directories, FIFOs (never waited on), a file that
## opens but cannot be read, an unreadable file. Each ends in the module's
## own error, and leaves no partial file (an old file stays as it was). (A file that changes between the
## two passes of text_to_bits, a disk that fills up part-way and allocation
## failure are made in the stand-in host: tests/unit.)

%!function check_error (f, module, message)
%!  try
%!    f ();
%!    error ("no error");
%!  catch err
%!    assert (strncmp (err.identifier, [module ":"], numel (module) + 1), ...
%!            sprintf ("%s: '%s' (%s)", module, err.message, err.identifier));
%!    assert (! isempty (strfind (err.message, message)), ...
%!            sprintf ("%s: '%s', expected '%s'", module, err.message, message));
%!  end_try_catch
%!endfunction

%!function text_to_bits_three (name)
%!  [p, r, c] = text_to_bits (name);
%!endfunction

%!test
%! folder = tempname ();
%! mkdir (folder);
%! fifo = fullfile (folder, "fifo");
%! mkfifo (fifo, 600);  # the digits of the octal mode
%! unwind_protect
%!   ## Each name, with what the readers and the writer must say.
%!   cases = {folder,      "cannot open file", "cannot open file for writing";
%!            fifo,        "cannot open file", "cannot open file for writing";
%!            "/dev/null", "cannot open file", "";
%!            "/dev/zero", "cannot open file", "";
%!            "/dev/full", "cannot open file", "cannot write file: the disk is full"};
%!   for k = 1:rows (cases)
%!     name = cases{k, 1};
%!     check_error (@() text_slice (name, 1, 1), "text_slice", cases{k, 2});
%!     check_error (@() text_to_bits_three (name), "text_to_bits", cases{k, 2});
%!     if (! isempty (cases{k, 3}))
%!       check_error (@() text_dump (rand (3), name, "%g "), "text_dump", cases{k, 3});
%!     endif
%!   endfor
%!   ## Devices that take what is written still work for the writer.
%!   text_dump (rand (300, 1000), "/dev/null", "%.17g ");
%!   ## A file that opens (a regular file of size 0) but cannot be read.
%!   if (exist ("/proc/self/mem", "file"))
%!     check_error (@() text_slice ("/proc/self/mem", 1, 1), "text_slice", "cannot read file");
%!     check_error (@() text_to_bits_three ("/proc/self/mem"), "text_to_bits", "cannot read file");
%!   endif
%! unwind_protect_cleanup
%!   delete (fifo);
%!   rmdir (folder);
%! end_unwind_protect

## A file without read permission. Root reads it all the same, so this runs
## only for an unprivileged user; the stand-in host test checks it as root
## too, in a child process that drops its privileges.
%!testif ; geteuid () != 0
%! f = [tempname() ".txt"];
%! fid = fopen (f, "w"); fprintf (fid, "1 0\n0 1\n"); fclose (fid);
%! unwind_protect
%!   system (sprintf ("chmod 000 '%s'", f));
%!   check_error (@() text_slice (f, 1, 1), "text_slice", "cannot open file");
%!   check_error (@() text_to_bits_three (f), "text_to_bits", "cannot open file");
%!   check_error (@() text_dump (1, f, "%g"), "text_dump", "cannot open file for writing");
%! unwind_protect_cleanup
%!   system (sprintf ("chmod 600 '%s'", f));
%!   delete (f);
%! end_unwind_protect

## A write that fails part-way through leaves the old file exactly as it
## was, and no new file beside it: the rows go to a new file that replaces
## the old one only once complete. (/dev/full fails at once; a regular file
## on a full disk fails after some blocks.)
%!test
%! d = tempname ();
%! mkdir (d);
%! f = fullfile (d, "kept.txt");
%! fid = fopen (f, "w"); fprintf (fid, "keep\n"); fclose (fid);
%! unwind_protect
%!   ## Through a shell with a file size limit of 1 MB (ulimit -f counts
%!   ## 1024-byte blocks), with the signal the limit raises ignored.
%!   here = fileparts (which ("text_dump"));
%!   script = sprintf (["addpath('%s'); try, text_dump(rand(500, 1000), '%s', '%%.17g '); ", ...
%!                      "catch err, disp(err.identifier); disp(err.message); end"], here, f);
%!   [status, out] = system (sprintf ("ulimit -f 1024; trap '' XFSZ; octave-cli -q -H --no-window-system --eval \"%s\"", script));
%!   assert (! isempty (strfind (out, "text_dump:writeFailed")), out);
%!   assert (! isempty (strfind (out, "cannot write file: the file is too large")), out);
%!   assert (fileread (f), sprintf ("keep\n"));
%!   assert ({dir(d).name}, {".", "..", "kept.txt"});
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (d, "s");
%! end_unwind_protect

## A NUL byte in a line: both readers refuse the file (a C-string reading
## would lose the rest of the line, or merge the next one into it), also
## where the NUL sits at either side of a 128 KiB read block.
%!test
%! f = [tempname() ".txt"];
%! blk = 128 * 1024;
%! contents = {["1 2" char(0) "9 9\n3 4\n"], ...
%!             ["1 0\n0 1" char(0) "\n"], ...
%!             [repmat("1 ", 1, (blk - 2) / 2) "1" char(0) "\n"], ...
%!             [repmat("1 ", 1, blk / 2) char(0) "1\n"]};
%! unwind_protect
%!   for k = 1:numel (contents)
%!     fid = fopen (f, "w"); fwrite (fid, contents{k}); fclose (fid);
%!     last = numel (strfind (contents{k}, "\n"));  # the NUL's line is read
%!     check_error (@() text_slice (f, last, 1), "text_slice", "line contains a NUL byte");
%!     check_error (@() text_to_bits_three (f), "text_to_bits", "line contains a NUL byte");
%!     try
%!       text_slice (f, last, 1);
%!     catch err
%!       assert (err.identifier, "text_slice:nulInLine");
%!     end_try_catch
%!     try
%!       [p, r, c] = text_to_bits (f);
%!     catch err
%!       assert (err.identifier, "text_to_bits:nulInLine");
%!     end_try_catch
%!   endfor
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## File names as Octave's own file functions take them: "~" is HOME.
%!test
%! home = tempname ();
%! mkdir (home);
%! saved = getenv ("HOME");
%! unwind_protect
%!   setenv ("HOME", home);
%!   name = "~/t.txt";
%!   full = tilde_expand (name);
%!   assert (full, fullfile (home, "t.txt"));
%!   text_dump ([1 0 1; 0 1 1], name, " %d");
%!   assert (fileread (full), " 1 0 1\n 0 1 1\n");
%!   assert (text_slice (name, [1 2], 3), [1; 1]);
%!   [p, r, c] = text_to_bits (name);
%!   assert (p, uint8 ([5; 6]));
%!   assert ([r c], [2 3]);
%!   ## "~" alone is the folder itself, which no module can read or write.
%!   check_error (@() text_slice ("~", 1, 1), "text_slice", "cannot open file");
%!   check_error (@() text_dump (1, "~", "%g"), "text_dump", "cannot open file for writing");
%!   ## "~user" is that user's home folder, as tilde_expand has it.
%!   user = getenv ("USER");
%!   if (isempty (user))
%!     [~, user] = system ("id -un"); user = strtrim (user);
%!   endif
%!   other = tilde_expand (["~" user]);
%!   if (! strcmp (other, ["~" user]) && exist (other, "dir"))
%!     check_error (@() text_slice (["~" user], 1, 1), "text_slice", "cannot open file");
%!   endif
%!   delete (full);
%! unwind_protect_cleanup
%!   setenv ("HOME", saved);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (home, "s");
%! end_unwind_protect
