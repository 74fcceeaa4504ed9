## allele_cost in the real host: worked values, truncation, shapes, every
## message and its precedence, and the value against a vectorised Octave
## formula of the same likelihood.

%!shared P1, P1s, c1
%! P1 = struct ("nSnp", 1, "nDim", 1, "nPaternal", 1, "nMaternal", 1, "isSame", 0);
%! P1s = P1;
%! P1s.isSame = 1;
%! c1 = struct ("A", 1, "B", 0);

## One SNP, one candidate each side at 0: f = 1/2.
%!assert (allele_cost ([0 0], 0, c1, 1, P1), 2 * log (2), 0)
%!assert (allele_cost ([0 0], 2, c1, 1, P1), 2 * log (2), 0)
%!assert (allele_cost ([0 0], 1, c1, 1, P1), log (2), 0)
%!assert (allele_cost (0, 0, c1, 1, P1s), 2 * log (2), 0)
%!assert (allele_cost (0, 2, c1, 1, P1s), 2 * log (2), 0)
%!assert (allele_cost (0, 1, c1, 1, P1s), log (2), 0)
%!test
%! v = allele_cost ([0 0], 1, c1, 1, P1);
%! assert (class (v), "double");
%! assert (size (v), [1 1]);
%! allele_cost ([0 0], 1, c1, 1, P1);
%! assert (ans, log (2));

## Against the vectorised formula, with and without isSame, nMaternal = 0.
%!test
%! randn ("seed", 3); rand ("seed", 3);
%! for t = 1:30
%!   [X, g, coef, W, P] = allele_sweep_problem (t);
%!   want = allele_cost_vectorised (X, g, coef, W, P);
%!   assert (allele_cost (X, g, coef, W, P), want, 1e-12 * abs (want));
%! endfor

## Truncation of genotypes and of Param values; Param in other numeric classes.
%!test
%! randn ("seed", 4); rand ("seed", 4);
%! [X, g, coef, W, P] = allele_problem (3, 2, 2, 2, 0);
%! want = allele_cost (X, [1; 0; 2], coef, W, P);
%! assert (allele_cost (X, [1.9; -0.5; 2.7], coef, W, P), want);
%! Q = struct ("nSnp", 3.7, "nDim", 2.9, "nPaternal", 2.5, "nMaternal", 2.99, "isSame", 0.5);
%! assert (allele_cost (X, [1; 0; 2], coef, W, Q), want);
%! Q = struct ("nSnp", int32 (3), "nDim", uint8 (2), "nPaternal", [2 7], "nMaternal", single (2), "isSame", false);
%! assert (allele_cost (X, [1; 0; 2], coef, W, Q), want);

## Shapes: X by element count (transposed too), B and genotypes in either
## orientation, a 3-D W whose nMaternal is 1.
%!test
%! randn ("seed", 5); rand ("seed", 5);
%! [X, g, coef, W, P] = allele_problem (5, 2, 3, 2, 0);
%! want = allele_cost (X, g, coef, W, P);
%! assert (allele_cost (reshape (X, 5, 2), g, coef, W, P), want);
%! assert (allele_cost (X(:)', g', coef, W, P), want);
%! assert (allele_cost (X, g, struct ("A", coef.A, "B", coef.B'), W, P), want);
%! [X, g, coef, W, P] = allele_problem (5, 2, 3, 1, 0);
%! assert (allele_cost (X, g, coef, reshape (W, 3, 1, 5), P), allele_cost (X, g, coef, W, P));
%!error <Input is not feasible>
%! [X, g, coef, W, P] = allele_problem (5, 2, 3, 2, 0);
%! allele_cost (X, g, struct ("A", coef.A', "B", coef.B), W, P);
%!error <Input is not feasible>
%! [X, g, coef, W, P] = allele_problem (5, 2, 3, 2, 0);
%! allele_cost (X, g, coef, reshape (W, 3, 2, 5), P);

## nSnp = 0, and no candidates.
%!assert (allele_cost (zeros (2, 4), zeros (0, 1), struct ("A", zeros (0, 2), "B", zeros (0, 1)), zeros (4, 0), struct ("nSnp", 0, "nDim", 2, "nPaternal", 2, "nMaternal", 2, "isSame", 0)), 0)
%!assert (allele_cost ([], [0; 1; 2], struct ("A", ones (3, 2), "B", ones (3, 1)), zeros (0, 3), struct ("nSnp", 3, "nDim", 2, "nPaternal", 0, "nMaternal", 0, "isSame", 0)), 0)
%!error <Wrong genotype value> allele_cost ([], [0; 3; 2], struct ("A", ones (3, 2), "B", ones (3, 1)), zeros (0, 3), struct ("nSnp", 3, "nDim", 2, "nPaternal", 0, "nMaternal", 0, "isSame", 0))

## isSame: the maternal candidates are the paternal columns.
%!test
%! randn ("seed", 6); rand ("seed", 6);
%! [X, g, coef, W, P] = allele_problem (20, 2, 3, 3, 1);
%! Q = P;
%! Q.isSame = 0;
%! assert (allele_cost (X, g, coef, W, P), allele_cost ([X X], g, coef, W, Q));

## Non-finite values flow through.
%!test
%! assert (isnan (allele_cost ([NaN 0], 0, c1, 1, P1)));
%! assert (allele_cost ([0 0], 0, c1, Inf, P1), Inf);
%! assert (allele_cost ([0 0], 0, struct ("A", 1, "B", -Inf), 1, P1), 0);

## Genotypes that are not whole numbers count as their whole part, as
## written, and the call warns once: how many, and the first SNP.
%!test
%! [X, g, coef, W, P] = allele_problem (6, 2, 2, 3, 0);
%! g = [2 1.5 0 1.97 -0.25 2];
%! lastwarn ("");
%! v = allele_cost (X, g, coef, W, P);
%! [msg, id] = lastwarn ();
%! assert (v, allele_cost (X, fix (g), coef, W, P));
%! assert (id, "allele_cost:notWhole");
%! assert (msg, "allele_cost: 3 genotypes are not whole numbers and count as their whole part (the first, SNP 2: 1.5 counts as 1)");
%! lastwarn ("");
%! [gr, H] = allele_slope (X, g, coef, W, P);
%! [msg, id] = lastwarn ();
%! [gr0, H0] = allele_slope (X, fix (g), coef, W, P);
%! assert ({gr, H}, {gr0, H0});
%! assert (id, "allele_slope:notWhole");
%! lastwarn ("");
%! allele_cost (X, fix (g), coef, W, P);
%! assert (lastwarn (), "");
%! warning ("error", "allele_cost:notWhole", "local");
%! check_module_error ("allele_cost", "allele_cost:notWhole", "not whole numbers", 1, X, g, coef, W, P);

## Messages, in their order of precedence.
%!shared X, g, coef, W, P
%! [X, g, coef, W, P] = allele_precedence_problem ();
%!error <Wrong number of inputs, should be 5> allele_cost (X, g, coef, W)
%!error <Wrong number of inputs, should be 5> allele_cost ()
%!error <Wrong number of inputs, should be 5> allele_cost (X, g, coef, W, P, 1)
%!error <Wrong number of inputs, should be 5> allele_cost ({}, {}, {}, {})
%!error <Missing Fields in Param> allele_cost (X, g, coef, W, rmfield (P, "isSame"))
%!error <Missing Fields in Param> allele_cost (X, g, coef, W, rmfield (P, "nSnp"))
%!error <Missing Fields in Param> allele_cost (X, g, coef, W, 5)
%!error <Missing Fields in Param> allele_cost (X, g, coef, W, {P})
%!error <Missing Fields in Param> allele_cost (X, g, coef, W, struct ([]))
%!error <Missing Fields in Param> allele_cost (X, g, coef, W, repmat (P, 0, 1))
%!error <Missing Fields in Param> allele_cost ({}, g, 7, W, rmfield (P, "nDim"))
%!error <Input is not feasible> allele_cost (X, g, coef, W, setfield (P, "isSame", 1))
%!error <Input is not feasible> allele_cost (X, g, coef, W, setfield (P, "nSnp", NaN))
%!error <Input is not feasible> allele_cost (X, g, coef, W, setfield (P, "nSnp", 2^31))
%!error <Input is not feasible> allele_cost (X, g, coef, W, setfield (P, "nDim", Inf))
%!error <Input is not feasible> allele_cost (X, g, coef, W, setfield (P, "nDim", []))
%!error <Input is not feasible> allele_cost (X, g, coef, W, setfield (P, "nDim", "2"))
%!error <Input is not feasible> allele_cost (X, g, coef, W, setfield (P, "nDim", {2}))
%!error <Input is not feasible> allele_cost (X, g, coef, W, setfield (P, "nDim", 2 + 0i * 1 + 1i))
%!error <Input is not feasible> allele_cost (single (X), g, coef, W, P)
%!assert (allele_cost (X, int32 (g), coef, W, P), allele_cost (X, g, coef, W, P))
%!assert (allele_cost (X, logical ([0; 1; 1]), coef, W, P), allele_cost (X, [0; 1; 1], coef, W, P))
%!error <Input is not feasible> allele_cost (X, int64 (g) + int64 (2)^53 + 1, coef, W, P)
%!error <Input is not feasible> allele_cost (X, g + 1i, coef, W, P)
%!error <Input is not feasible> allele_cost (X, g, coef, sparse (W), P)
%!error <Input is not feasible> allele_cost (X, g, coef, W + 0i * 1 + 1i, P)
%!error <Input is not feasible> allele_cost (X, g, 1, W, P)
%!error <Input is not feasible> allele_cost (X, g, rmfield (coef, "B"), W, P)
%!error <Input is not feasible> allele_cost (X, g, rmfield (coef, "A"), W, P)
%!error <Input is not feasible> allele_cost (X, g, repmat (coef, 0, 1), W, P)
%!error <Input is not feasible> allele_cost (X, g, struct ("A", single (coef.A), "B", coef.B), W, P)
%!error <Input is not feasible> allele_cost (X, g, struct ("A", coef.A, "B", int8 (coef.B)), W, P)
%!error <Input is not feasible> allele_cost (X(:, 1:3), g, coef, W, P)
%!error <Input is not feasible> allele_cost (X, [g; 1], coef, W, P)
%!error <Input is not feasible> allele_cost (X, g, coef, W(:, 1:2), P)
%!error <Input is not feasible> allele_cost (X, [0; 7; 2], coef, W', P)
%!error <Input is not feasible> allele_cost ([], 0, struct ("A", zeros (1, 0), "B", 0), zeros (0, 1), struct ("nSnp", 1, "nDim", 0, "nPaternal", 65536, "nMaternal", 65536, "isSame", 0))
%!error <Wrong genotype value> allele_cost (X, [0; 1; 3], coef, W, P)
%!error <Wrong genotype value> allele_cost (X, [0; -1; 2], coef, W, P)
%!error <Wrong genotype value> allele_cost (X, [NaN; 1; 2], coef, W, P)
%!error <Wrong genotype value> allele_cost (X, [0; 1; Inf], coef, W, P)
%!test
%! ids = {};
%! calls = {@() allele_cost(X, g, coef, W), @() allele_cost(X, g, coef, W, 1), ...
%!          @() allele_cost(X, g, coef, W(:, 1), P), @() allele_cost(X, [0; 1; 5], coef, W, P)};
%! for t = 1:numel (calls)
%!   try
%!     calls{t} ();
%!     ids{t} = "";
%!   catch err
%!     ids{t} = err.identifier;
%!     msg = err.message;
%!   end_try_catch
%! endfor
%! assert (ids, {"allele_cost:wrongInputCount", "allele_cost:missingParamFields", ...
%!               "allele_cost:notFeasible", "allele_cost:wrongGenotype"});
%! assert (msg, "allele_cost: Wrong genotype value");

## Negative candidate counts are refused, whatever W holds; the same
## counts made positive are a valid call.
%!test negative_counts_refused ("allele_cost", 1);
