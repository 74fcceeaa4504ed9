## F = temp_text_file (BYTES)
## A new file of a temporary name ending in .txt, holding BYTES exactly.
## The caller deletes it.
function f = temp_text_file (bytes)
  f = [tempname() ".txt"];
  fid = fopen (f, "w");
  fwrite (fid, bytes);
  fclose (fid);
endfunction
