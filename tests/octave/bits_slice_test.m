## bits_slice in the real host: values against Octave's own bit functions on
## the packed bytes, shapes, class, messages and identifiers.

%!function v = by_bitget (P, rows, cols)
%!  ## What a user would write: byte column and bit of each column index.
%!  rows = fix (rows(:)); cols = fix (cols(:)) - 1;
%!  v = zeros (numel (rows), numel (cols), "uint8");
%!  for j = 1:numel (cols)
%!    v(:, j) = bitget (P(rows, floor (cols(j) / 8) + 1), mod (cols(j), 8) + 1);
%!  endfor
%!endfunction

## The row 1 0 1 1 0 0 0 0 1 packs to the bytes 13 and 1.
%!assert (bits_slice (uint8 ([13 1]), 1, 1:9), uint8 ([1 0 1 1 0 0 0 0 1]))
%!assert (bits_slice (uint8 ([13 1]), 1, 10:16), zeros (1, 7, "uint8"))
%!assert (class (bits_slice (uint8 (5), 1, 1)), "uint8")

## Random tables: all of it, repeats, decreasing, truncation, shapes.
%!test
%! rand ("seed", 3);
%! P = uint8 (floor (256 * rand (29, 7)));
%! assert (bits_slice (P, 1:29, 1:56), by_bitget (P, 1:29, 1:56));
%! r = [3 1 3 29 29 2]; c = [56 1 1 9 8 17 40];
%! assert (bits_slice (P, r, c), by_bitget (P, r, c));
%! assert (bits_slice (P, r', reshape (c(1:6), 2, 3)), by_bitget (P, r, c(1:6)));
%! assert (bits_slice (P, [2.9 1.5], [8.99 1.01]), by_bitget (P, [2 1], [8 1]));
%! r = randi (29, 1, 300); c = randi (56, 1, 200);
%! v = bits_slice (P, r, c);
%! assert (v, by_bitget (P, r, c));
%! assert (size (v), [300 200]);
%! ## The same with bitand, byte by byte.
%! b = floor ((c - 1) / 8) + 1; k = mod (c - 1, 8);
%! w = zeros (300, 200, "uint8");
%! for j = 1:200
%!   w(:, j) = bitand (P(r, b(j)), uint8 (2 ^ k(j))) != 0;
%! endfor
%! assert (v, w);

## Bounds P and 8Q; empty lists; the output is made for nargout 0 too.
%!assert (bits_slice (uint8 ([0 0; 0 128]), 2, 16), uint8 (1))
%!assert (size (bits_slice (uint8 ([1 2; 3 4]), [], 1:3)), [0 3])
%!assert (size (bits_slice (uint8 ([1 2; 3 4]), 1:2, zeros (1, 0))), [2 0])
%!assert (size (bits_slice (uint8 ([1 2; 3 4]), zeros (0, 3), zeros (3, 0))), [0 0])
%!test
%! bits_slice (uint8 (1), 1, 1);
%! assert (ans, uint8 (1));

## Refusals, with the fixed text and an identifier.
%!error <only support 3 parameters> bits_slice ()
%!error <only support 3 parameters> bits_slice (uint8 (1), 1)
%!error <only support 3 parameters> bits_slice (uint8 (1), 1, 1, 1)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 3, 1)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 0, 1)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), -1, 1)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 1, 17)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 1, 16.5)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 1, 0.5)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), NaN, 1)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 1, [1 NaN])
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), Inf, 1)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 1, -Inf)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 2^31, 1)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 1, 2^32 + 1)
%!error <Index out of range> bits_slice (uint8 ([1 2; 3 4]), 5, [])
%!error <Index out of range> bits_slice (zeros (0, 1, "uint8"), 1, 1)
%!error <Packed matrix is not a real uint8 array> bits_slice ([1 2], 1, 1)
%!error <Packed matrix is not a real uint8 array> bits_slice (int8 ([1 2]), 1, 1)
%!error <Packed matrix is not a real uint8 array> bits_slice (true, 1, 1)
%!error <Packed matrix is not a real uint8 array> bits_slice ("ab", 1, 1)
%!error <Packed matrix is not a real uint8 array> bits_slice ({uint8(1)}, 1, 1)
%!assert (bits_slice (uint8 (1), int32 (1), 1), bits_slice (uint8 (1), 1, 1))
%!assert (bits_slice (uint8 (1), 1, uint8 (1)), bits_slice (uint8 (1), 1, 1))
%!assert (bits_slice (uint8 (1), single (1), 1), bits_slice (uint8 (1), 1, 1))
%!assert (bits_slice (uint8 (1), true, 1), bits_slice (uint8 (1), 1, 1))
%!error <Index is not a real double array> bits_slice (uint8 (1), uint64 (2)^60, 1)
%!error <Index is not a real double array> bits_slice (uint8 (1), 1, "a")
%!error <Index is not a real double array> bits_slice (uint8 (1), 1 + 1i, 1)
%!error <Index is not a real double array> bits_slice (uint8 (1), sparse (1), 1)
%!error <Index is not a real double array> bits_slice (uint8 (1), NaN, int64 (2)^62)
%!test
%! try
%!   bits_slice (uint8 (1), 2, 1);
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "bits_slice:indexOutOfRange");
%!   assert (err.message, "bits_slice: Index out of range");
%! end_try_catch
%! try
%!   bits_slice (uint8 (1), 1);
%! catch err
%!   assert (err.identifier, "bits_slice:wrongInputCount");
%! end_try_catch
%! try
%!   bits_slice (1, 1, 1);
%! catch err
%!   assert (err.identifier, "bits_slice:notUint8");
%! end_try_catch
%! try
%!   bits_slice (uint8 (1), int8 (1), 1);
%! catch err
%!   assert (err.identifier, "bits_slice:notRealDouble");
%! end_try_catch

## A result of 2^31 elements or more (46341^2 here) is refused before
## anything is allocated.
%!error <Result has 2\^31 or more elements> bits_slice (uint8 (1), ones (1, 46341), ones (1, 46341))
%!test
%! try
%!   bits_slice (uint8 (1), ones (1, 46341), ones (1, 46341));
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "bits_slice:tooLarge");
%! end_try_catch
