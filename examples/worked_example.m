## Worked example (grows with the modules). Run from the repository root:
##   octave-cli -q -H examples/worked_example.m
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "..", "build", "mex"));

printf ("lse_combine: log-sum-exp kept in the log domain\n");
x = [-1000 -1001 -1002];
printf ("  lse_combine([-1000 -1001 -1002]) = %.12f (naive log(sum(exp(x))) = %g)\n", ...
        lse_combine (x), log (sum (exp (x))));
printf ("  lse_combine([0 1], [0 -Inf])     = [%s]\n", num2str (lse_combine ([0 1], [0 -Inf])));
