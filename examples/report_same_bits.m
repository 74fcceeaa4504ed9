## report_same_bits (all_same): the scale-out examples' last word: a line
## when every parallel run gave the serial bits, else an error (a failed
## example run).
function report_same_bits (all_same)
  if (all_same)
    printf ("every location has the serial bits\n");
  else
    error ("locations differ from the serial run");
  endif
endfunction
