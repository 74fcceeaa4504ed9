## bits_slice against the Octave code a user would write on the packed
## bytes (byte column and bit of each column index, then bitand or bitget),
## on a packed 1000 x 50000 table of 0/1 values.
R = 1000; C = 50000; B = floor ((C - 1) / 8) + 1;
rand ("seed", 1);
P = uint8 (floor (256 * rand (R, B)));

function V = by_bitand (P, r, c)
  m = uint8 (2 .^ mod (c - 1, 8));
  V = uint8 (bitand (P(r, floor ((c - 1) / 8) + 1), repmat (m, numel (r), 1)) != 0);
endfunction

function V = by_bitget (P, r, c)
  V = bitget (P(r, floor ((c - 1) / 8) + 1), repmat (mod (c - 1, 8) + 1, numel (r), 1));
endfunction

cases = {"whole table 1000 x 50000", 1:R, 1:C;
         "500 random rows x 20000 random cols", randi(R, 1, 500), randi(C, 1, 20000);
         "rows 101:600 x cols 1:2:C", 101:600, 1:2:C;
         "all rows x 100 random cols", 1:R, randi(C, 1, 100)};
printf ("bits_slice, packed %d x %d bytes (%d x %d values); ratio = Octave time / ours\n", R, B, R, C);
bench_row ();
for k = 1:rows (cases)
  [name, r, c] = cases{k, :};
  n = numel (r) * numel (c);
  assert (isequal (bits_slice (P, r, c), by_bitand (P, r, c)));
  t_ours = bench_time (@() bits_slice (P, r, c));
  t_and = bench_time (@() by_bitand (P, r, c));
  t_get = bench_time (@() by_bitget (P, r, c));
  bench_row (name, t_ours, t_and, "P(r,b) + bitand(.., masks)", n, "value");
  bench_row ("", t_ours, t_get, "P(r,b) + bitget(.., bits)", n, "value");
  ## The host's own cost of a result this size, which no module avoids.
  t_floor = bench_time (@() zeros (numel (r), numel (c), "uint8"));
  bench_row ("", t_ours, t_floor, "(floor) zeros(nR,nC,'uint8')", n, "value");
endfor
