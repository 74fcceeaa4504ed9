## lse_combine in the real host: values against Octave's own arithmetic,
## shapes, messages and identifiers.

%!shared rm
%! rm = realmax ();

## One input: the fold of every element.
%!assert (lse_combine ([0 0]), log (2), 0)
%!assert (lse_combine (-3.25), -3.25)
%!assert (lse_combine ([]), -rm)
%!assert (lse_combine (zeros (1, 0)), -rm)
%!assert (lse_combine ([-Inf -Inf]), -rm)
%!assert (size (lse_combine (ones (1, 3, 4))), [1 1])
%!assert (lse_combine (ones (1, 3, 4)), 1 + log (12), 4 * eps)
%!assert (lse_combine ([1; 2; 3]), log (sum (exp ([1 2 3]))), 4 * eps)
%!assert (isnan (lse_combine ([1 NaN 2])))
%!assert (isnan (lse_combine ([Inf 0 Inf])))

## Against the vectorised form a user would write, on random data.
%!test
%! x = 20 * randn (1, 1000);
%! m = max (x);
%! assert (lse_combine (x), m + log (sum (exp (x - m))), 1e-12 * abs (m));

## Two inputs.
%!test
%! x = [1 2 3; 4 5 6];
%! assert (lse_combine (x, -Inf), x);
%! y = [0 0 -1; 7 -Inf 6];
%! assert (lse_combine (x, y), max (x, y) + log1p (exp (-abs (x - y))), 4 * eps (max (x, y)));
%! assert (size (lse_combine (zeros (2, 3, 4), zeros (2, 3, 4))), [2 12]);
%! assert (lse_combine (zeros (2, 3, 4), zeros (2, 3, 4)), log (2) * ones (2, 12));
%! assert (lse_combine ([0 1; 2 3], 0.5), max ([0 1; 2 3], 0.5) + log1p (exp (-abs ([0 1; 2 3] - 0.5))), 8 * eps);
%! assert (size (lse_combine (zeros (0, 3), zeros (0, 3))), [0 3]);
%! assert (size (lse_combine (zeros (0, 3), 1)), [0 3]);
%! assert (class (lse_combine ([1 2], 3)), "double");

## No input or three: no result and no message.
%!test
%! lse_combine ();
%! lse_combine (1, 2, 3);
%!error <value on right hand side> x = lse_combine ();

## Refusals, with the fixed text and an identifier.
%!error <X is not an array> lse_combine ([1 2; 3 4])
%!error <X is not an array> lse_combine (zeros (2, 1, 3))
%!error <The inputs are not feasible> lse_combine (zeros (2, 3), zeros (3, 2))
%!error <The inputs are not feasible> lse_combine (1, [1 2; 3 4])
%!error <The inputs are not feasible> lse_combine (zeros (1, 6), zeros (2, 3))
%!error <real double> lse_combine (int32 ([1 2]))
%!error <real double> lse_combine (single ([1 2]))
%!error <real double> lse_combine ([true false])
%!error <real double> lse_combine ('ab')
%!error <real double> lse_combine ([1 2], uint8 (1))
%!error <real double> lse_combine ([1+2i 3])
%!error <real double> lse_combine (sparse ([1 0 2]))
%!error <real double> lse_combine ({1, 2})
%!error <real double> lse_combine ([1 2], struct ("a", 1))
%!test
%! try
%!   lse_combine ([1 2; 3 4]);
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "lse_combine:notArray");
%!   assert (err.message, "lse_combine: X is not an array");
%! end_try_catch
%! try
%!   lse_combine ([1 2], [1 2 3]);
%! catch err
%!   assert (err.identifier, "lse_combine:notFeasible");
%! end_try_catch

## Two NaNs: the result is the second argument's NaN (quieted), as
## y + log(exp(x - y) + 1) gives in its written order; one NaN: that one.
## Sign and payload kept on every length (every lane remainder).
%!test
%! bits = @(x) typecast (x(:)', "uint64");
%! for len = 1:9
%!   na = NA (1, len); nan = NaN (1, len); neg = -NaN (1, len);
%!   assert (isequal (bits (lse_combine (na, nan)), bits (nan)));
%!   assert (isequal (bits (lse_combine (nan, na)), bits (na)));
%!   assert (isequal (bits (lse_combine (na, neg)), bits (neg)));
%!   assert (isequal (bits (lse_combine (na, ones (1, len))), bits (na)));
%!   assert (isequal (bits (lse_combine (ones (1, len), neg)), bits (neg)));
%!   assert (isequal (bits (lse_combine (na, NaN)), bits (nan)));
%!   assert (isequal (bits (lse_combine (neg, NA)), bits (na)));
%!   assert (all (isna (lse_combine (nan, na))));
%! endfor
