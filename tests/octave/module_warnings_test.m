## A module's warnings in the real host: raised with the module's
## identifier after the call has made its results, the text shown as given
## (never as a format), silenced by warning('off', id) and turned into the
## call's error by warning('error', id). The module here is a test-only
## probe whose contract warns through the argument view. Octave puts
## "<module>: " in front of the text, as it does for errors.
%!shared probe_dir
%! probe_dir = getenv ("SNP_PROBE_DIR");
%! addpath (probe_dir);

%!test
%! lastwarn ("");
%! y = warn_probe ("3 tokens read as 0; first at line 2, column 1");
%! [msg, id] = lastwarn ();
%! assert (y, 42);
%! assert (id, "warn_probe:probe");
%! assert (regexprep (msg, '^warn_probe: ', ''), "3 tokens read as 0; first at line 2, column 1");

%!test
%! lastwarn ("");
%! warn_probe ("%s%n %d 100%");
%! [msg, id] = lastwarn ();
%! assert ({regexprep(msg, '^warn_probe: ', ''), id}, {"%s%n %d 100%", "warn_probe:probe"});

## Two warnings of one call come in order.
%!test
%! lastwarn ("");
%! txt = evalc ('warn_probe ("first", 1);');
%! [msg, id] = lastwarn ();
%! assert ({regexprep(msg, '^warn_probe: ', ''), id}, {"second warning", "warn_probe:second"});
%! assert (! isempty (strfind (txt, "first")));

%!test
%! old = warning ("query", "warn_probe:probe");
%! unwind_protect
%!   warning ("off", "warn_probe:probe");
%!   lastwarn ("");
%!   y = warn_probe ("quiet");
%!   [msg, id] = lastwarn ();
%!   assert (y, 42);
%!   assert (id, "");
%! unwind_protect_cleanup
%!   warning (old.state, "warn_probe:probe");
%! end_unwind_protect

%!test
%! old = warning ("query", "warn_probe:probe");
%! unwind_protect
%!   warning ("error", "warn_probe:probe");
%!   clear y;
%!   try
%!     y = warn_probe ("now an error");
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, "warn_probe:probe");
%!     assert (! isempty (strfind (err.message, "now an error")));
%!   end_try_catch
%!   assert (! exist ("y", "var"));
%! unwind_protect_cleanup
%!   warning (old.state, "warn_probe:probe");
%! end_unwind_protect
