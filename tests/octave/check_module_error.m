## check_module_error (NAME, ID, MSG, NOUT, ARGS...)
## Calling module NAME with ARGS and NOUT named outputs (as a user asks for
## them) raises the identifier ID with a message that holds MSG.
function check_module_error (name, id, msg, nout, varargin)
  outs = strjoin (arrayfun (@(k) sprintf ("o%d", k), 1:nout, "UniformOutput", false), ", ");
  try
    if (nout == 0)
      feval (name, varargin{:});
    else
      eval (sprintf ("[%s] = feval (name, varargin{:});", outs));
    endif
    error ("check_error:none", "no error raised");
  catch err
    assert (err.identifier, id);
    assert (strfind (err.message, msg) > 0);
  end_try_catch
endfunction
