## The recipes of the help and the README, beyond their one stated result:
## the code of each recipe, taken from its help file, on many inputs, checked
## against what other code says (the problem without the missing SNPs,
## hmmviterbi and a scaled forward-backward, the table written by fprintf,
## dlmread).

%!function code = recipe_code (name, title_start)
%!  here = fileparts (which ("help_blocks"));
%!  b = help_blocks (fullfile (here, "..", "..", "matlab", [name ".m"]));
%!  b = b(strncmp ({b.title}, title_start, numel (title_start)));
%!  assert (numel (b), 1);
%!  code = b.code;
%!endfunction

## Runs CODE with the variables of IN set and lines assigning them dropped;
## returns the variables it leaves.
%!function out = run_recipe (code, in)
%!  lines = strsplit (code, "\n");
%!  for f = fieldnames (in)'
%!    lines = lines(cellfun (@isempty, regexp (lines, ['^\s*' f{1} '\s*='], "once")));
%!    eval ([f{1} " = in.(f{1});"]);
%!  endfor
%!  evalc (strjoin (lines, "\n"));
%!  for v = who ()'
%!    out.(v{1}) = eval (v{1});
%!  endfor
%!endfunction

## Missing genotypes: genotype 0 and a zero weight column give, to the bit,
## the objective, gradient and Hessian of the problem without those SNPs.
%!test
%! rand ("seed", 71); randn ("seed", 71);
%! ## the help's own case first
%! r = run_recipe (recipe_code ("allele_cost", "Recipe (missing"), struct ());
%! assert (r.o == r.o2);
%! for c = {[1 1 2 0], [2 1 3 0], [2 3 1 1], [1 2 2 1], [3 2 1 0]}
%!   [nDim, nPat, nMat, same] = deal (c{1}(1), c{1}(2), c{1}(3), c{1}(4));
%!   if (same) nMat = nPat; endif
%!   nSnp = 30;
%!   A = randn (nSnp, nDim); B = 0.5 * randn (nSnp, 1);
%!   X = randn (nDim, nPat + (1 - same) * nMat);
%!   G = randi ([0 2], 1, nSnp);
%!   W = rand (nPat * nMat, nSnp);
%!   gone = sort (randperm (nSnp, 7));
%!   G(gone) = 0; W(:, gone) = 0;
%!   keep = setdiff (1:nSnp, gone);
%!   P = struct ("nSnp", nSnp, "nDim", nDim, "nPaternal", nPat, "nMaternal", nMat, "isSame", same);
%!   Q = P; Q.nSnp = numel (keep);
%!   full = struct ("A", A, "B", B); part = struct ("A", A(keep, :), "B", B(keep));
%!   assert (allele_cost (X, G, full, W, P) == allele_cost (X, G(keep), part, W(:, keep), Q));
%!   [g, H] = allele_slope (X, G, full, W, P);
%!   [g2, H2] = allele_slope (X, G(keep), part, W(:, keep), Q);
%!   assert (isequal (g, g2) && isequal (H, H2));
%! endfor

## A standard HMM through the recipe: the path (made 1-based) is
## hmmviterbi's once its start state and final term are matched, and the
## posteriors and log-likelihood are those of a scaled forward-backward.
%!test
%! warning ("off", "Octave:shadowed-function");
%! pkg load statistics
%! unwind_protect
%!   code = recipe_code ("hmm_decode", "Recipe (a standard HMM");
%!   rand ("seed", 72);
%!   models = {struct()};
%!   for n = [2 3 5]
%!     for rep = 1:3
%!       M = 2 + rep; T = 30 + 10 * rep;
%!       Tr = 0.05 + rand (n); Tr ./= sum (Tr, 2);
%!       if (rep == 3) Tr(1, 2) = 0; Tr(1, :) ./= sum (Tr(1, :)); endif  # an impossible step
%!       E = 0.05 + rand (n, M); E ./= sum (E, 2);
%!       p0 = rand (1, n); p0 /= sum (p0);
%!       models{end+1} = struct ("Tr", Tr, "p0", p0, "E", E, "y", randi (M, 1, T));
%!     endfor
%!   endfor
%!   for k = 1:numel (models)
%!     r = run_recipe (code, models{k});
%!     [Tr, p0, E, y] = deal (r.Tr, r.p0, r.E, r.y);
%!     [n, M] = size (E); T = numel (y);
%!     c = 0.5;
%!     A = zeros (n + 2);
%!     A(1, 2:n+1) = p0;
%!     A(2:n+1, 2:n+1) = (1 - c) * Tr;
%!     A(2:n+1, n+2) = c;
%!     A(n+2, n+2) = 1;
%!     Bm = zeros (n + 2, M + 1);
%!     Bm(1, :) = 1 / (M + 1);
%!     Bm(2:n+1, 1:M) = E;
%!     Bm(n+2, M + 1) = 1;
%!     v = hmmviterbi ([y, M + 1], A, Bm);
%!     assert (r.states, v(1:T) - 1);
%!     a = zeros (n, T); s = zeros (1, T);
%!     a(:, 1) = p0(:) .* E(:, y(1));
%!     s(1) = sum (a(:, 1)); a(:, 1) /= s(1);
%!     for t = 2:T
%!       a(:, t) = (Tr' * a(:, t-1)) .* E(:, y(t));
%!       s(t) = sum (a(:, t)); a(:, t) /= s(t);
%!     endfor
%!     b = ones (n, T);
%!     for t = T-1:-1:1
%!       b(:, t) = Tr * (E(:, y(t+1)) .* b(:, t+1)) / s(t+1);
%!     endfor
%!     assert (r.post, a .* b, 1e-12);
%!     assert (r.logZ, sum (log (s)), 1e-12 * abs (sum (log (s))));
%!   endfor
%! unwind_protect_cleanup
%!   pkg unload statistics
%! end_unwind_protect

## Comment lines anywhere: the line numbers L of the recipe make text_slice
## read the rows text_to_bits counts; without them the same index reads
## another row.
%!test
%! rand ("seed", 73);
%! f = [tempname() ".txt"];
%! unwind_protect
%!   for rep = 1:4
%!     R = 6 + rep; C = 11;
%!     V = double (rand (R, C) < 0.5);
%!     fid = fopen (f, "w");
%!     fprintf (fid, "# id");  fprintf (fid, " snp%d", 1:C);  fprintf (fid, "\n");
%!     for i = 1:R
%!       if (rand () < 0.4) fprintf (fid, "# batch %d\n", i); endif
%!       fprintf (fid, "%d ", V(i, :)); fprintf (fid, "\n");
%!     endfor
%!     fclose (fid);
%!     L = find (! strncmp (strsplit (fileread (f), "\n"), "#", 1));
%!     rows = sort (randperm (R, 4)); cols = [1 4 C];
%!     assert (text_slice (f, L(rows), cols), V(rows, cols));
%!     [P, Rb, Cb] = text_to_bits (f);
%!     assert ([Rb Cb], [R C]);
%!     assert (double (bits_slice (P, rows, cols)), V(rows, cols));
%!     assert (L(1) > 1);           # the header line shifts every row
%!   endfor
%!   ## a header of names without '#' is a data row of zeros to text_to_bits
%!   fid = fopen (f, "w"); fprintf (fid, "a b c\n1 0 1\n"); fclose (fid);
%!   [P, Rb, Cb] = text_to_bits (f);
%!   assert (double (bits_slice (P, 1:Rb, 1:Cb)), [0 0 0; 1 0 1]);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect

## CSV: read as is, each line is one value (its first number) to both
## readers; after the recipe's one-liner both read the table dlmread reads.
%!test
%! rand ("seed", 74);
%! f = [tempname() ".csv"]; g = [tempname() ".txt"];
%! unwind_protect
%!   for sep = {",", ";", "\t"}
%!     V = randi ([0 2], 5, 7) .* (rand (5, 7) < 0.9) + (rand (5, 7) < 0.1) .* rand (5, 7);
%!     fid = fopen (f, "w");
%!     for i = 1:5
%!       fprintf (fid, "%s\n", strjoin (arrayfun (@(v) sprintf ("%.17g", v), V(i, :), "UniformOutput", false), sep{1}));
%!     endfor
%!     fclose (fid);
%!     if (! strcmp (sep{1}, "\t"))
%!       assert (text_slice (f, 1:5, 1), V(:, 1));
%!       assert (nthargout (3, @text_to_bits, f), 1);
%!       fail ("text_slice (f, 1, 2)", "column index out of range");
%!     endif
%!     fid = fopen (g, "w"); fputs (fid, strrep (fileread (f), sep{1}, " ")); fclose (fid);
%!     assert (text_slice (g, 1:5, 1:7), V);
%!     assert (text_slice (g, 1:5, 1:7), dlmread (f, sep{1}));
%!   endfor
%! unwind_protect_cleanup
%!   delete (f); delete (g);
%! end_unwind_protect
