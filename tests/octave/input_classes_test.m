## Integer, logical and single inputs wherever the modules read whole
## numbers (genotypes, index lists, Param counts, the HMM counts and flag):
## each gives the result of the same values as doubles, to the bit, and the
## refusals of those values. A value a double cannot hold exactly (int64 or
## uint64 beyond 2^53) is refused as an input of a wrong class is.

%!function c = whole_classes ()
%!  c = {"int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64", "single"};
%!endfunction

## The values converted to each class; logical where they are all 0 or 1.
%!function c = as_classes (v)
%!  c = cellfun (@(k) feval (k, v), whole_classes (), "UniformOutput", false);
%!  if (all (v(:) == 0 | v(:) == 1))
%!    c{end+1} = logical (v);
%!  endif
%!endfunction

%!function P = param_as (P, k)
%!  for f = fieldnames (P)'
%!    P.(f{1}) = feval (k, P.(f{1}));
%!  endfor
%!endfunction

## Genotypes and Param counts of every class.
%!test
%! rand ("seed", 11); randn ("seed", 11);
%! [X, g, coef, W, P] = allele_problem (9, 2, 2, 3, 0);
%! cost = allele_cost (X, g, coef, W, P);
%! [grad, H] = allele_slope (X, g, coef, W, P);
%! for G = as_classes (g)
%!   assert (allele_cost (X, G{1}, coef, W, P), cost);
%!   [g1, H1] = allele_slope (X, G{1}, coef, W, P);
%!   assert (g1, grad); assert (H1, H);
%! endfor
%! for k = whole_classes ()
%!   Pk = param_as (P, k{1});
%!   assert (allele_cost (X, g, coef, W, Pk), cost, 0);
%!   [g1, H1] = allele_slope (X, g, coef, W, Pk);
%!   assert (g1, grad, 0); assert (H1, H, 0);
%! endfor
%! ## Genotypes of 0 and 1 only, as logical.
%! g01 = double (g > 0);
%! assert (allele_cost (X, g01 > 0, coef, W, P), allele_cost (X, g01, coef, W, P));

## The genotype refusals are those of the doubles; a value no double holds
## exactly is a wrong class ("Input is not feasible").
%!test
%! P = struct ("nSnp", 1, "nDim", 1, "nPaternal", 1, "nMaternal", 1, "isSame", 0);
%! coef = struct ("A", 1, "B", 0);
%! for k = {"int8", "int16", "int32", "int64", "single"}
%!   check_module_error ("allele_cost", "allele_cost:wrongGenotype", "Wrong genotype value", 1, ...
%!                       [0 0], feval (k{1}, 3), coef, 1, P);
%!   check_module_error ("allele_cost", "allele_cost:wrongGenotype", "Wrong genotype value", 1, ...
%!                       [0 0], feval (k{1}, -1), coef, 1, P);
%! endfor
%! check_module_error ("allele_cost", "allele_cost:wrongGenotype", "Wrong genotype value", 1, ...
%!                     [0 0], single (NaN), coef, 1, P);
%! assert (allele_cost ([0 0], single (2.5), coef, 1, P), allele_cost ([0 0], 2.5, coef, 1, P));
%! for v = {int64(2)^53 + 1, uint64(2)^60, -int64(2)^62}
%!   check_module_error ("allele_cost", "allele_cost:notFeasible", "Input is not feasible", 1, ...
%!                       [0 0], v{1}, coef, 1, P);
%! endfor
%! ## Only whole-number inputs: the coordinates stay real double.
%! check_module_error ("allele_cost", "allele_cost:notFeasible", "Input is not feasible", 1, ...
%!                     int32 ([0 0]), 1, coef, 1, P);

## The HMM counts and flag of every class.
%!test
%! Em = [0.9 0.2 0.8; 0.1 0.8 0.2];  St = [1 0 0 1; 0 1 1 0];  Ev = [0.9 0.1; 0.9 0.1];
%! [post, logZ, a, b] = hmm_smooth (Em, St, Ev, 2, 3, 0);
%! [path, score] = hmm_decode (Em, St, Ev, 2, 3, 0);
%! for k = [whole_classes(), {"logical"}]
%!   flag = feval (k{1}, 0);
%!   if (strcmp (k{1}, "logical"))
%!     n = 2; T = 3;
%!   else
%!     n = feval (k{1}, 2); T = feval (k{1}, 3);
%!   endif
%!   [p1, z1, a1, b1] = hmm_smooth (Em, St, Ev, n, T, flag);
%!   assert ({p1, z1, a1, b1}, {post, logZ, a, b});
%!   [q1, s1] = hmm_decode (Em, St, Ev, n, T, flag);
%!   assert ({q1, s1}, {path, score});
%! endfor

## Index lists of every class, for both readers of indices.
%!test
%! f = temp_text_file ("1 2 3 4\n5 6 7 8\n9 10 11 12\n");
%! unwind_protect
%!   want = text_slice (f, [1 3], [2 4]);
%!   P = uint8 ([13 1; 2 0]);
%!   bits = bits_slice (P, [1 2], [1 9]);
%!   for k = whole_classes ()
%!     assert (text_slice (f, feval (k{1}, [1 3]), feval (k{1}, [2 4])), want);
%!     assert (bits_slice (P, feval (k{1}, [1 2]), feval (k{1}, [1 9])), bits);
%!   endfor
%!   assert (text_slice (f, true, [true true]), text_slice (f, 1, [1 1]));
%!   assert (bits_slice (P, true, true), bits_slice (P, 1, 1));
%!   assert (text_slice (f, single ([1.5 2.9]), 1), text_slice (f, [1.5 2.9], 1));
%!   ## Refusals of the values, as for doubles.
%!   check_module_error ("text_slice", "text_slice:rowIndexOutOfRange", "row index out of range", 1, ...
%!                       f, int8 (0), 1);
%!   check_module_error ("text_slice", "text_slice:notIncreasing", "Index is not in increasing order", 1, ...
%!                       f, uint16 ([3 1]), 1);
%!   check_module_error ("bits_slice", "bits_slice:indexOutOfRange", "Index out of range", 1, ...
%!                       P, int32 (3), 1);
%!   check_module_error ("bits_slice", "bits_slice:indexOutOfRange", "Index out of range", 1, ...
%!                       P, false, 1);
%!   ## Beyond what a double holds exactly: a wrong class.
%!   check_module_error ("text_slice", "text_slice:notRealDouble", "Index is not a real double array", 1, ...
%!                       f, int64 ([1 2]) * int64 (2)^53 + 1, 1);
%!   check_module_error ("bits_slice", "bits_slice:notRealDouble", "Index is not a real double array", 1, ...
%!                       P, 1, uint64 (2)^63);
%!   ## Complex integers stay refused.
%!   check_module_error ("text_slice", "text_slice:notRealDouble", "Index is not a real double array", 1, ...
%!                       f, complex (int32 (1), int32 (1)), 1);
%! unwind_protect_cleanup
%!   delete (f);
%! end_unwind_protect
