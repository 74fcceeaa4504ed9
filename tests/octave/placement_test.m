## place_individual and place_individuals on simulated studies: locations
## recovered within their standard errors, runs that never raise the cost,
## standard errors against finite differences of the cost, missing
## genotypes against the data without them, the stop reasons and
## fallbacks, and the parallel run against the serial one, bit for bit.

%!function [coef, G, where] = study (seed, nSnp, nInd)
%!  rand ("seed", seed); randn ("seed", seed);
%!  coef = struct ("A", randn (nSnp, 2), "B", 0.5 * randn (nSnp, 1));
%!  where = 2 * rand (2, nInd) - 1;
%!  f = 1 ./ (1 + exp (-(coef.A * where + coef.B)));
%!  G = ((rand (size (f)) < f) + (rand (size (f)) < f))';
%!endfunction

## The cost of a shared location, from allele_cost itself.
%!function c = cost_at (x, g, coef)
%!  n = numel (g);
%!  P = struct ("nSnp", n, "nDim", numel (x), "nPaternal", 1, "nMaternal", 1, "isSame", 1);
%!  W = double (! isnan (g(:)'));
%!  g(isnan (g)) = 0;
%!  c = allele_cost (x, g, coef, W, P);
%!endfunction

## Recovered within their standard errors: about 95 % of the coordinates
## lie within 2 SE of the truth if the SE are right (with 120 individuals,
## fewer than 88 % would be a 1-in-10^4 event); hardly any beyond 4 SE.
%!test
%! [coef, G, where] = study (3, 600, 120);
%! [X, SE, INFO] = place_individuals (G, coef);
%! assert (all ([INFO.converged]));
%! z = abs (X - where) ./ SE;
%! assert (mean (z(:) < 2) > 0.88, "only %.2f within 2 SE", mean (z(:) < 2));
%! assert (mean (z(:) < 4) > 0.99);
%! ## What is left of the Newton step at every result (at most
%! ## |inv(H)| |grad|) is far below the standard errors.
%! left = arrayfun (@(s) norm (s.covariance) * s.gradient_norm, INFO);
%! assert (max (left ./ min (SE, [], 1)) < 1e-6);

## No accepted step raises the cost, from near and far starts, with one
## shared location or two parents; the recorded costs are allele_cost's.
%!test
%! [coef, G] = study (4, 300, 8);
%! starts = {[0; 0], [3; -3], [-6; 6]};
%! for i = 1:rows (G)
%!   for s = 1:numel (starts)
%!     [x, ~, info] = place_individual (G(i, :), coef, "Start", starts{s});
%!     assert (all (diff (info.costs) <= 0), "individual %d, start %d", i, s);
%!     assert (info.costs(1), cost_at (starts{s}, G(i, :), coef));
%!     assert (info.cost, cost_at (x, G(i, :), coef));
%!     assert (info.iterations, numel (info.costs) - 1);
%!     [~, ~, info] = place_individual (G(i, :), coef, "Parents", "two", ...
%!                                      "Start", [starts{s}, -starts{s} + 0.1]);
%!     assert (all (diff (info.costs) <= 0), "two parents: individual %d, start %d", i, s);
%!   endfor
%! endfor

## The standard errors are those of the inverse of the cost's Hessian,
## here by central differences of allele_cost; the optimum is a stationary
## point of the cost by central differences too.
%!test
%! [coef, G] = study (5, 400, 3);
%! for i = 1:3
%!   g = G(i, :);
%!   [x, se, info] = place_individual (g, coef);
%!   h = 1e-4;
%!   H = zeros (2); grad = zeros (2, 1);
%!   E = eye (2) * h;
%!   for a = 1:2
%!     grad(a) = (cost_at (x + E(:, a), g, coef) - cost_at (x - E(:, a), g, coef)) / (2 * h);
%!     for b = 1:2
%!       H(a, b) = (cost_at (x + E(:, a) + E(:, b), g, coef) - cost_at (x + E(:, a) - E(:, b), g, coef) ...
%!                  - cost_at (x - E(:, a) + E(:, b), g, coef) + cost_at (x - E(:, a) - E(:, b), g, coef)) ...
%!                 / (4 * h * h);
%!     endfor
%!   endfor
%!   assert (abs (grad) < 1e-5);
%!   assert (se, sqrt (diag (inv (H))), 1e-4 * max (se));
%!   assert (info.covariance, inv (H), 1e-4 * max (abs (info.covariance(:))));
%! endfor

## A missing genotype (NaN) leaves its SNP out: the same bits as the data
## without it, in both forms of the parents.
%!test
%! [coef, G] = study (6, 200, 2);
%! g = G(1, :);
%! miss = [3 50 51 199];
%! g(miss) = NaN;
%! keep = setdiff (1:200, miss);
%! sub = struct ("A", coef.A(keep, :), "B", coef.B(keep));
%! for parents = {"shared", "two"}
%!   st = {"Start", [0.2 -0.1; 0.1 0.3](:, 1:1 + strcmp (parents{1}, "two"))};
%!   [x1, s1, i1] = place_individual (g, coef, "Parents", parents{1}, st{:});
%!   [x2, s2, i2] = place_individual (G(1, keep), sub, "Parents", parents{1}, st{:});
%!   assert (isequal (x1, x2) && isequal (s1, s2) && isequal (i1.costs, i2.costs), parents{1});
%! endfor

## Why a run stopped, and the fallback on a Hessian that is not positive
## definite.
%!test
%! [coef, G] = study (7, 300, 1);
%! g = G(1, :);
%! [~, ~, info] = place_individual (g, coef, "Start", [4; 4], "MaxIter", 1);
%! assert (info.reason, "iterations"); assert (! info.converged);
%! assert (info.iterations, 1);
%! [~, ~, info] = place_individual (g, coef, "GradTol", 0);
%! assert (any (strcmp (info.reason, {"step", "flat", "gradient"})));
%! [~, ~, info] = place_individual (g, coef);
%! assert (info.reason, "gradient"); assert (info.converged);
%! assert (strncmp (info.message, "converged: gradient norm", 24));
%! ## One SNP on a 2-D map: the Hessian has rank 1 everywhere.
%! c1 = struct ("A", [1 2], "B", 0);
%! [x, se, info] = place_individual (2, c1, "MaxIter", 5);
%! assert (info.hessian, "singular");
%! assert (all (isnan (se)));
%! assert (all (isnan (info.covariance(:))));
%! assert (info.fallbacks >= 1);
%! assert (! isempty (strfind (info.message, "singular")));
%! assert (all (diff (info.costs) <= 0));
%! ## Two parents far apart on opposite sides: the Hessian there is
%! ## indefinite, the step falls back to H + mu*I and still lowers the cost.
%! [coef2, G2] = study (8, 400, 1);
%! found = false;
%! for s = 1:6
%!   [~, ~, info] = place_individual (G2(1, :), coef2, "Parents", "two", ...
%!                                    "Start", s * [1 -1; -1 1]);
%!   if (info.fallbacks > 0)
%!     found = true;
%!     assert (! isempty (strfind (info.message, "indefinite")) ...
%!             || ! isempty (strfind (info.message, "singular")));
%!     assert (all (diff (info.costs) <= 0));
%!     break;
%!   endif
%! endfor
%! assert (found, "no start gave a Hessian that is not positive definite");

## The rows of a matrix: serial, through worker processes and one by one,
## bit for bit; two parents, per-individual starts.
%!test
%! [coef, G] = study (9, 250, 9);
%! G(2, 7) = NaN;
%! [X, SE, INFO] = place_individuals (G, coef);
%! assert (size (X), [2 9]); assert (size (SE), [2 9]); assert (size (INFO), [1 9]);
%! for i = [1 2 9]
%!   [x, se, info] = place_individual (G(i, :), coef);
%!   assert (isequal (X(:, i), x) && isequal (SE(:, i), se) && isequal (INFO(i), info));
%! endfor
%! S0 = 0.1 * reshape (1:18, 2, 9);
%! [Xs, SEs] = place_individuals (G, coef, "Start", S0);
%! [x, se] = place_individual (G(4, :), coef, "Start", S0(:, 4));
%! assert (isequal (Xs(:, 4), x) && isequal (SEs(:, 4), se));
%! [X2, SE2] = place_individuals (G, coef, "Parents", "two", "Start", [0.1 -0.2; 0.3 0.1]);
%! assert (size (X2), [2 2 9]);
%! ## octave-parallel's own exit handlers free a buffer before they use it:
%! ## with the ASan runtime preloaded that ends Octave, so the sanitized
%! ## run leaves the workers to the plain one.
%! sanitized = ! isempty (strfind (getenv ("LD_PRELOAD"), "libasan"));
%! if (! isempty (pkg ("list", "parallel")) && ! sanitized)
%!   [Xp, SEp, INFOp] = place_individuals (G, coef, "Workers", 3);
%!   assert (isequal (typecast (Xp(:), "uint64"), typecast (X(:), "uint64")));
%!   assert (isequal (typecast (SEp(:), "uint64"), typecast (SE(:), "uint64")));
%!   assert (isequal ([INFOp.costs], [INFO.costs]));
%!   [X2p, SE2p] = place_individuals (G, coef, "Parents", "two", "Start", [0.1 -0.2; 0.3 0.1], ...
%!                                    "Workers", 2);
%!   assert (isequal (X2p, X2) && isequal (SE2p, SE2));
%! endif

## Refusals, each with its identifier.
%!test
%! c = struct("A", [1 0; 0 1; 1 1], "B", [0 0 0]);
%! g = [0 1 2];
%! cases = {
%!   {"a", c},                          "place_individual:badGenotypes"
%!   {[0 1; 2 1; 0 0], c},              "place_individual:badGenotypes"
%!   {g, 1},                            "place_individual:badCoef"
%!   {g, struct("A", 1)},              "place_individual:badCoef"
%!   {g, struct("A", [1 0], "B", 0)},  "place_individual:shapeMismatch"
%!   {g, c, "Parents"},                 "place_individual:badOption"
%!   {g, c, "Parents", "three"},        "place_individual:badOption"
%!   {g, c, 3, 4},                      "place_individual:badOption"
%!   {g, c, "Sart", [0; 0]},            "place_individual:badOption"
%!   {g, c, "MaxIter", -1},             "place_individual:badOption"
%!   {g, c, "GradTol", NaN},            "place_individual:badOption"
%!   {g, c, "Start", [0; 0; 0]},        "place_individual:badStart"
%!   {g, c, "Start", [0 0; 0 0]},       "place_individual:badStart"
%!   {g, c, "Start", [NaN; 0]},         "place_individual:badStart"
%!   {[0 3 1], c},                      "allele_cost:badGenotype"
%! };
%! for k = 1:rows (cases)
%!   try
%!     place_individual (cases{k, 1}{:});
%!     error ("case %d: no error", k);
%!   catch err
%!     if (! strcmp (cases{k, 2}, "allele_cost:badGenotype"))
%!       assert (err.identifier, cases{k, 2}, sprintf ("case %d: %s", k, err.message));
%!     else
%!       assert (! isempty (strfind (err.message, "Wrong genotype value")), err.message);
%!     endif
%!   end_try_catch
%! endfor
%! mcases = {
%!   {{1 2}, c},                         "place_individuals:badGenotypes"
%!   {g, c, "Workers", 0},               "place_individuals:badOption"
%!   {g, c, "Workers", 1.5},             "place_individuals:badOption"
%!   {[g; g], c, "Start", zeros(2, 3)}, "place_individuals:badStart"
%! };
%! for k = 1:rows (mcases)
%!   try
%!     place_individuals (mcases{k, 1}{:});
%!     error ("case %d: no error", k);
%!   catch err
%!     assert (err.identifier, mcases{k, 2}, sprintf ("case %d: %s", k, err.message));
%!   end_try_catch
%! endfor
