## allele_slope in the real host: worked values, the derivatives against
## central differences of allele_cost and of the gradient, the vectorised
## Octave derivation, the slot layout with isSame, shapes and messages.

%!shared P1, c1
%! P1 = struct ("nSnp", 1, "nDim", 1, "nPaternal", 1, "nMaternal", 1, "isSame", 0);
%! c1 = struct ("A", 1, "B", 0);

%!test
%! [G, H] = allele_slope ([0 0], 2, c1, 1, P1);
%! assert (G, [-0.5; -0.5], 0);
%! assert (H, diag ([0.25 0.25]), 0);
%! [G, H] = allele_slope ([0 0], 0, c1, 1, P1);
%! assert (G, [0.5; 0.5], 0);
%! assert (H, diag ([0.25 0.25]), 0);
%! [G, H] = allele_slope ([0 0], 1, c1, 1, P1);
%! assert (G, [0; 0], 0);
%! assert (diag (H), [0; 0], 0);
%! assert (H(1, 2), 0.25, eps);
%! assert (H(2, 1), H(1, 2));
%! assert (class (G), "double");
%! Q = P1;
%! Q.isSame = 1;
%! [G1, H1] = allele_slope (0, 1, c1, 1, Q);
%! assert (G1, G);
%! assert (H1, H);

## Central differences: of the objective for the gradient, of the gradient
## for the Hessian; the Hessian is symmetric up to rounding.
%!test
%! randn ("seed", 7); rand ("seed", 7);
%! for nM = [0 1 3]
%!   [X, g, coef, W, P] = allele_problem (30, 2, 2, nM, 0);
%!   [G, H] = allele_slope (X, g, coef, W, P);
%!   N = numel (X);
%!   step = 1e-5;
%!   for t = 1:N
%!     e = zeros (size (X));
%!     e(t) = step;
%!     fd = (allele_cost (X + e, g, coef, W, P) - allele_cost (X - e, g, coef, W, P)) / (2 * step);
%!     assert (G(t), fd, 1e-6 * (1 + abs (fd)));
%!     fdh = (allele_slope (X + e, g, coef, W, P) - allele_slope (X - e, g, coef, W, P)) / (2 * step);
%!     assert (H(:, t), fdh, 1e-6 * (1 + max (abs (fdh))));
%!   endfor
%!   assert (H, H', 1e-12 * max (1, max (abs (H(:)))));
%! endfor

## With isSame the maternal slots read the paternal columns but keep their
## own entries: a column's derivative is the sum over its two slots.
%!test
%! randn ("seed", 8); rand ("seed", 8);
%! [X, g, coef, W, P] = allele_problem (30, 2, 3, 3, 1);
%! [G, H] = allele_slope (X, g, coef, W, P);
%! assert (size (G), [12 1]);
%! assert (size (H), [12 12]);
%! Q = P;
%! Q.isSame = 0;
%! [G2, H2] = allele_slope ([X X], g, coef, W, Q);
%! assert (G, G2);
%! assert (H, H2);
%! step = 1e-5;
%! for t = 1:numel (X)
%!   e = zeros (size (X));
%!   e(t) = step;
%!   fd = (allele_cost (X + e, g, coef, W, P) - allele_cost (X - e, g, coef, W, P)) / (2 * step);
%!   assert (G(t) + G(t + 6), fd, 1e-6 * (1 + abs (fd)));
%! endfor
%! ## Cross blocks of pair (k, k) are filled like any other pair.
%! g(:) = 1;
%! [~, H] = allele_slope (X, g, coef, W, P);
%! assert (any (any (H(1:2, 7:8) != 0)));

## Against the vectorised derivation.
%!test
%! randn ("seed", 9); rand ("seed", 9);
%! for t = 1:20
%!   [X, g, coef, W, P] = allele_sweep_problem (t);
%!   [G, H] = allele_slope (X, g, coef, W, P);
%!   [G2, H2] = allele_slope_vectorised (X, g, coef, W, P);
%!   assert (G, G2, 1e-11 * max (1, max (abs (G2))));
%!   assert (H, H2, 1e-11 * max (1, max (abs (H2(:)))));
%! endfor

## One output: the same gradient.
%!test
%! randn ("seed", 10); rand ("seed", 10);
%! [X, g, coef, W, P] = allele_problem (10, 2, 2, 2, 0);
%! [G, H] = allele_slope (X, g, coef, W, P);
%! assert (allele_slope (X, g, coef, W, P), G);
%! allele_slope (X, g, coef, W, P);
%! assert (ans, G);

## Truncation and shapes.
%!test
%! randn ("seed", 11); rand ("seed", 11);
%! [X, g, coef, W, P] = allele_problem (3, 2, 2, 2, 0);
%! [G, H] = allele_slope (X, [1; 0; 2], coef, W, P);
%! [G1, H1] = allele_slope (X, [1.9; -0.5; 2.7], coef, W, P);
%! assert ({G1, H1}, {G, H});
%! Q = struct ("nSnp", 3.7, "nDim", 2.9, "nPaternal", 2.5, "nMaternal", 2.99, "isSame", 0.5);
%! ## X passes by element count and is read in storage order.
%! [G1, H1] = allele_slope (reshape (X, 4, 2), [1 0 2], struct ("A", coef.A, "B", coef.B'), W, Q);
%! assert ({G1, H1}, {G, H});

## Empty cases, nMaternal = 0, all-zero pair weights.
%!test
%! [G, H] = allele_slope (zeros (2, 4), zeros (0, 1), struct ("A", zeros (0, 2), "B", zeros (0, 1)), zeros (4, 0), struct ("nSnp", 0, "nDim", 2, "nPaternal", 2, "nMaternal", 2, "isSame", 0));
%! assert (G, zeros (8, 1));
%! assert (H, zeros (8));
%! [G, H] = allele_slope ([], [0; 1; 2], struct ("A", ones (3, 2), "B", ones (3, 1)), zeros (0, 3), struct ("nSnp", 3, "nDim", 2, "nPaternal", 0, "nMaternal", 0, "isSame", 0));
%! assert (size (G), [0 1]);
%! assert (size (H), [0 0]);
%! randn ("seed", 12); rand ("seed", 12);
%! [X, g, coef, W, P] = allele_problem (10, 2, 3, 0, 0);
%! [G, H] = allele_slope (X, ones (10, 1), coef, W, P);
%! assert (G, zeros (6, 1));
%! assert (H, zeros (6));
%! [X, g, coef, W, P] = allele_problem (10, 2, 2, 2, 0);
%! g(end) = 1;
%! [G, H] = allele_slope (X, g, coef, W, P);
%! W(:, end) = 0;
%! [G0, H0] = allele_slope (X, g, coef, W, P);
%! [G9, H9] = allele_slope (X, g(1:9), struct ("A", coef.A(1:9, :), "B", coef.B(1:9)), W(:, 1:9), setfield (P, "nSnp", 9));
%! assert ({G0, H0}, {G9, H9});

## Messages, in their order of precedence.
%!shared X, g, coef, W, P
%! X = zeros (2, 4); g = [0; 1; 2];
%! coef = struct ("A", ones (3, 2), "B", zeros (3, 1));
%! W = ones (4, 3) / 4;
%! P = struct ("nSnp", 3, "nDim", 2, "nPaternal", 2, "nMaternal", 2, "isSame", 0);
%!error <Wrong number of inputs, should be 5> allele_slope (X, g, coef, W)
%!error <Wrong number of inputs, should be 5> allele_slope ({}, {}, {}, {})
%!error <Missing Fields in Param> allele_slope (X, g, coef, W, rmfield (P, "nMaternal"))
%!error <Missing Fields in Param> allele_slope (X, g, coef, W, 5)
%!error <Missing Fields in Param> allele_slope (X, g, coef, W, struct ([]))
%!error <Missing Fields in Param> allele_slope ({}, g, 7, W, rmfield (P, "nDim"))
%!error <Input is not feasible> allele_slope (X, g, coef, W, setfield (P, "isSame", 1))
%!error <Input is not feasible> allele_slope (X, g, coef, W, setfield (P, "nPaternal", NaN))
%!error <Input is not feasible> allele_slope (X, g, coef, W, setfield (P, "nSnp", -2^31 - 1))
%!error <Input is not feasible> allele_slope (single (X), g, coef, W, P)
%!error <Input is not feasible> allele_slope (X, g, {coef}, W, P)
%!error <Input is not feasible> allele_slope (X, g, struct ("A", coef.A', "B", coef.B), W, P)
%!error <Input is not feasible> allele_slope (X, g, coef, reshape (W, 2, 2, 3), P)
%!error <Input is not feasible> allele_slope (X, [0; 9; 2], coef, W(:, 1:2), P)
%!error <Input is not feasible> allele_slope (ones (1, 46341), zeros (0, 1), struct ("A", zeros (0, 1), "B", zeros (0, 1)), zeros (23170 * 23171, 0), struct ("nSnp", 0, "nDim", 1, "nPaternal", 23170, "nMaternal", 23171, "isSame", 0))
%!error <Wrong genotype value> allele_slope (X, [0; 1; 3], coef, W, P)
%!error <Wrong genotype value> allele_slope (X, [0; NaN; 2], coef, W, P)
%!test
%! try
%!   allele_slope (X, [0; 1; -1], coef, W, P);
%! catch err
%!   assert (err.identifier, "allele_slope:wrongGenotype");
%!   assert (err.message, "allele_slope: Wrong genotype value");
%! end_try_catch
%! try
%!   allele_slope (X, g, coef, W, 1);
%! catch err
%!   assert (err.identifier, "allele_slope:missingParamFields");
%! end_try_catch

## Negative candidate counts whose product is the number of weights (nDim 0
## empties X) are refused, whatever W holds; the same counts made positive
## are a valid call.
%!test
%! cases = {1, -1, -1, 0, 1; 1, -2, -3, 0, 6; 2, -2, -2, 1, 4; 0, -1, -1, 0, 1};
%! for c = 1:rows (cases)
%!   [nSnp, nP, nM, same, nw] = cases{c, :};
%!   c_in = struct ("A", zeros (nSnp, 0), "B", zeros (nSnp, 1));
%!   p_in = struct ("nSnp", nSnp, "nDim", 0, "nPaternal", nP, "nMaternal", nM, "isSame", same);
%!   args = {zeros(0, 0), ones(nSnp, 1), c_in, 0.5 * ones(nw, nSnp), p_in};
%!   for nout = 0:2
%!     try
%!       out = cell (1, nout);
%!       [out{:}] = allele_slope (args{:});
%!       error ("accepted: counts %d x %d, %d outputs", nP, nM, nout);
%!     catch err
%!       assert (err.message, "allele_slope: Input is not feasible");
%!       assert (err.identifier, "allele_slope:notFeasible");
%!     end_try_catch
%!   endfor
%!   args{5}.nPaternal = -nP;
%!   args{5}.nMaternal = -nM;
%!   out = cell (1, 2);
%!   [out{:}] = allele_slope (args{:});
%! endfor
