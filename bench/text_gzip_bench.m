## gzip input of the readers against the plain file, in this run: the same
## table as plain text, gzip -1, gzip -6 and bgzip, read whole with
## text_slice and text_to_bits, and sized with text_size (against
## text_to_bits' counting pass and dlmread). Ratio = peer time / ours, the
## peer being the plain file (below 1: what decompression costs).
mex_dir = fileparts (which ("text_slice"));
R = 2000; C = 5000;
rand ("seed", 8);
G = floor (3 * rand (R, C));
plain = [tempname() "_g.txt"];
bits = [tempname() "_b.txt"];
fid = fopen (plain, "w"); fprintf (fid, [repmat("%d ", 1, C) "\n"], G'); fclose (fid);
fid = fopen (bits, "w"); fprintf (fid, [repmat("%d ", 1, C) "\n"], (G == 1)'); fclose (fid);
tools = {"gzip -1 -n", "gzip -6 -n", "bgzip"};
made = {};
unwind_protect
  bytes = stat (plain).size;
  printf ("\ngzip input, %d x %d 0/1/2 table, %.1f MB of text (rate: text MB/s)\n", R, C, bytes / 1e6);
  bench_row ();
  warning ("off", "text_to_bits:notBit");
  t_plain = bench_time (@() text_slice (plain, 1:R, 1:C), 2);
  bench_row ("text_slice, plain", t_plain, t_plain, "plain", bytes, "B");
  [~, ~, ~] = text_to_bits (bits);
  t_bits = bench_time (@() nthargout (1:3, @text_to_bits, bits), 2);
  bench_row ("text_to_bits, plain (0/1 table)", t_bits, t_bits, "plain", stat (bits).size, "B");
  for k = 1:numel (tools)
    g = [plain "." num2str(k) ".gz"];
    h = [bits "." num2str(k) ".gz"];
    system (sprintf ("%s -c '%s' > '%s'; %s -c '%s' > '%s'", tools{k}, plain, g, tools{k}, bits, h));
    made(end+1:end+2) = {g, h};
    if (! isequal (text_slice (g, 1:R, 1:C), G))
      error ("text_gzip_bench: %s copy reads differently", tools{k});
    endif
    t = bench_time (@() text_slice (g, 1:R, 1:C), 2);
    bench_row (sprintf ("text_slice, %s (%.0f%%)", tools{k}, 100 * stat (g).size / bytes), ...
               t, t_plain, "plain", bytes, "B");
    t = bench_time (@() nthargout (1:3, @text_to_bits, h), 2);
    bench_row (sprintf ("text_to_bits, %s", tools{k}), t, t_bits, "plain", stat (bits).size, "B");
  endfor
  t_size = bench_time (@() text_size (bits), 3);
  bench_row ("text_size", t_size, t_bits, "text_to_bits (both passes)", stat (bits).size, "B");
  t0 = tic (); D = dlmread (bits, " "); t_dlm = toc (t0); clear D;
  bench_row ("text_size", t_size, t_dlm, "size (dlmread)", stat (bits).size, "B");
  t = bench_time (@() text_size (made{end}), 3);
  bench_row ("text_size, bgzip", t, t_size, "plain", stat (bits).size, "B");
  warning ("on", "text_to_bits:notBit");
unwind_protect_cleanup
  delete (plain);
  delete (bits);
  cellfun (@delete, made);
end_unwind_protect
