## Locate one individual on a 2-D map from its genotypes by Newton steps on
## allele_cost / allele_slope. Run from the repository root after building:
##   octave-cli -q -H examples/locate_individual.m
##
## Each SNP's allele frequency is logistic over the map, f = 1/(1 + e^-q)
## with q = A(i,:)*x + B(i). The individual's two parents stand at the same
## place (isSame = 1: one coordinate column read by the paternal and the
## maternal slot), so the derivative with respect to that column is the sum
## over its two slots.
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "..", "build", "mex"));

randn ("seed", 42);
rand ("seed", 42);
nSnp = 2000;
coef = struct ("A", randn (nSnp, 2), "B", 0.5 * randn (nSnp, 1));
x_true = [0.7; -0.4];
f = 1 ./ (1 + exp (-(coef.A * x_true + coef.B)));
G = (rand (nSnp, 1) < f) + (rand (nSnp, 1) < f);   # copies of the allele: 0, 1, 2

P = struct ("nSnp", nSnp, "nDim", 2, "nPaternal", 1, "nMaternal", 1, "isSame", 1);
W = ones (1, nSnp);                                   # the one pair, weight 1
x = [0; 0];
printf ("true location  (%+.4f, %+.4f)\n", x_true);
printf ("%4s %16s %12s   %s\n", "step", "allele_cost", "|gradient|", "location");
for step = 0:6
  [g, H] = allele_slope (x, G, coef, W, P);
  gx = g(1:2) + g(3:4);                               # both slots read column 1
  Hx = H(1:2, 1:2) + H(1:2, 3:4) + H(3:4, 1:2) + H(3:4, 3:4);
  printf ("%4d %16.8f %12.3e   (%+.4f, %+.4f)\n", step, allele_cost (x, G, coef, W, P), ...
          norm (gx), x);
  if (norm (gx) < 1e-10)
    break;
  endif
  x -= Hx \ gx;
endfor
