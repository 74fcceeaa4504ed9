%LSE_COMBINE  Log-sum-exp kept in the natural-log domain.
%
%   S = LSE_COMBINE(X) returns log(sum(exp(X(:)))) for a vector X (row,
%   column, 1x1, empty, or N-d with one row and any trailing extents), as a
%   1x1 double. The sum is folded in storage order from -realmax (not -Inf),
%   so an empty X, or one of only -Inf, gives -realmax.
%
%   Z = LSE_COMBINE(X, Y) returns log(exp(X) + exp(Y)) element by element.
%   Y is either 1x1 (combined with every element of X) or has the rows and
%   columns of X. Z is a double matrix of size(X, 1) rows and
%   numel(X)/size(X, 1) columns (an N-d X gives a 2-D result).
%
%   Every pairwise step is a + log(exp(b - a) + 1) with a the larger
%   argument: exact for far-apart values, NaN for -Inf with -Inf and for
%   Inf with Inf, NaN wherever an input is NaN.
%
%   Inputs: real double arrays (full, not complex). Any other number of
%   inputs returns nothing and raises nothing.
%
%   Errors (message, identifier):
%     "X is not an array"                  lse_combine:notArray
%         one input with more than one row and more than one column
%     "The inputs are not feasible"        lse_combine:notFeasible
%         Y neither 1x1 nor of X's rows and columns
%     "Inputs must be real double arrays"  lse_combine:notRealDouble
%     "Input has 2^31 or more elements"    lse_combine:tooLarge
%
%   Example:
%     fprintf('%.4f\n', lse_combine([-1000 -1001 -1002]))
%     fprintf('%g\n', log(sum(exp([-1000 -1001 -1002]))))   % underflows
%     disp(lse_combine([0 1; 2 3], 0) - log(exp([0 1; 2 3]) + 1))
%   prints:
%     -999.5924
%     -Inf
%     0   0
%     0   0
%
%   See also HMM_SMOOTH, ALLELE_COST.

%!assert (lse_combine ([-1000 -1001 -1002]), -999.5924, 5e-5)
%!assert (log (sum (exp ([-1000 -1001 -1002]))), -Inf)
%!assert (lse_combine ([0 1; 2 3], 0), log (exp ([0 1; 2 3]) + 1))
%!assert (lse_combine ([0 0]), log (2))
%!assert (lse_combine ([]), -realmax)
%!demo
%! x = [-1000 -1001 -1002];
%! printf ("lse_combine(x) = %.4f; log(sum(exp(x))) = %g\n", lse_combine (x), log (sum (exp (x))));
