## Locate one individual on a 2-D map from its genotypes with
## place_individual: Newton steps on allele_cost / allele_slope with a line
## search, standard errors from the inverse Hessian. Run from the repository
## root after building:
##   octave-cli -q -H examples/locate_individual.m
##
## Each SNP's allele frequency is logistic over the map, f = 1/(1 + e^-q)
## with q = A(i,:)*x + B(i). The individual's two parents stand at the same
## place (place_individual's default; 'Parents', 'two' places them apart).
## A few genotypes are missing (NaN): they are left out.
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "..", "build", "oct"));

randn ("seed", 42);
rand ("seed", 42);
nSnp = 2000;
coef = struct ("A", randn (nSnp, 2), "B", 0.5 * randn (nSnp, 1));
x_true = [0.7; -0.4];
f = 1 ./ (1 + exp (-(coef.A * x_true + coef.B)));
G = (rand (nSnp, 1) < f) + (rand (nSnp, 1) < f);   # copies of the allele: 0, 1, 2
G(randperm (nSnp, 20)) = NaN;                       # 20 missing calls

[x, se, info] = place_individual (G, coef);
printf ("true location   (%+.4f, %+.4f)\n", x_true);
printf ("placed          (%+.4f, %+.4f)  se (%.4f, %.4f)\n", x, se);
printf ("%s\n", info.message);
printf ("cost along the run:");
printf (" %.6f", info.costs);
printf ("\n");
