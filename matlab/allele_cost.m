%ALLELE_COST  Negative log-likelihood of genotypes, logistic allele model.
%
%   O = ALLELE_COST(X, G, COEF, W, PARAM) returns the objective, a 1x1 double.
%
%   At SNP i the modelled allele has frequency f = 1/(1 + exp(-q)) with
%   q = COEF.A(i,:)*x + COEF.B(i) at a candidate location x. A genotype
%   counts copies of that allele (0, 1 or 2): one from a paternal and one
%   from a maternal candidate. Homozygous SNPs (0, 2) add the paternal and
%   maternal parts weighted by the marginals of W; heterozygous SNPs (1) add
%   -W(j,k,i) * log(P(exactly one copy)) for every pair (j, k).
%
%   Inputs (all real double; PARAM and COEF structs):
%     X      nDim x nCols coordinates, one column per candidate location:
%            paternal candidates 1..nPaternal, then maternal ones; with
%            PARAM.isSame nonzero only the nPaternal columns (the maternal
%            candidates are the paternal ones). Only numel(X) is checked:
%            any shape with nDim*nCols elements passes and is read in
%            storage order as nDim x nCols.
%     G      nSnp genotypes (row or column), truncated toward zero: 0, 1, 2.
%     COEF   struct with A (nSnp x nDim slopes) and B (nSnp intercepts, row
%            or column).
%     W      (nPaternal*nMaternal) x nSnp pair weights: W(j + (k-1)*nPaternal, i)
%            weighs paternal j with maternal k at SNP i (reshape a
%            nPaternal x nMaternal x nSnp array to 2-D first).
%     PARAM  struct with nSnp, nDim, nPaternal, nMaternal, isSame (each
%            truncated toward zero to a 32-bit integer).
%
%   Errors (message, identifier):
%     "Wrong number of inputs, should be 5"  allele_cost:wrongInputCount
%     "Missing Fields in Param"              allele_cost:missingParamFields
%     "Input is not feasible"                allele_cost:notFeasible
%         shapes that disagree with PARAM, inputs of the wrong class, PARAM
%         values that are NaN or beyond 32 bits, sizes whose products
%         overflow 32 bits
%     "Wrong genotype value"                 allele_cost:wrongGenotype
%         a genotype other than 0, 1, 2 after truncation (NaN included)
%
%   Example (one SNP, one candidate of each kind at the origin):
%     P = struct('nSnp',1,'nDim',1,'nPaternal',1,'nMaternal',1,'isSame',0);
%     o = allele_cost([0 0], 0, struct('A',1,'B',0), 1, P);
%     fprintf('%.6f %.6f\n', o, 2*log(2))
%   prints:
%     1.386294 1.386294
%
%   Recipe (missing genotypes): give a missing genotype the value 0 and
%   set that SNP's column of W to 0. The SNP then adds exactly nothing: the
%   objective equals, to the bit, the one of the data without that SNP.
%     A = [1 -0.5; 0.3 2; -1 0.7];  B = [0.1; -0.2; 0.4];
%     X = [0.2 -0.3; 0.5 0.1];        % paternal column, maternal column
%     P = struct('nSnp',3,'nDim',2,'nPaternal',1,'nMaternal',1,'isSame',0);
%     G = [2 0 1];  W = [1 0 1];      % SNP 2 is missing
%     o = allele_cost(X, G, struct('A',A,'B',B), W, P);
%     Q = P;  Q.nSnp = 2;  keep = [1 3];
%     o2 = allele_cost(X, G(keep), struct('A',A(keep,:),'B',B(keep)), W(keep), Q);
%     fprintf('%d %.10f\n', o == o2, o)
%   prints:
%     1 2.2912045849
%   The same holds for the gradient and Hessian of ALLELE_SLOPE. With
%   several candidates, W(:, i) = 0 sets every pair weight of SNP i to 0.
%
%   See also ALLELE_SLOPE, LSE_COMBINE.

%!test
%! P = struct ('nSnp',1,'nDim',1,'nPaternal',1,'nMaternal',1,'isSame',0);
%! assert (allele_cost ([0 0], 0, struct ('A',1,'B',0), 1, P), 2 * log (2), 4 * eps);
%!test
%! A = [1 -0.5; 0.3 2; -1 0.7];  B = [0.1; -0.2; 0.4];
%! X = [0.2 -0.3; 0.5 0.1];
%! P = struct ('nSnp',3,'nDim',2,'nPaternal',1,'nMaternal',1,'isSame',0);
%! G = [2 0 1];  W = [1 0 1];
%! o = allele_cost (X, G, struct ('A',A,'B',B), W, P);
%! Q = P;  Q.nSnp = 2;  keep = [1 3];
%! o2 = allele_cost (X, G(keep), struct ('A',A(keep,:),'B',B(keep)), W(keep), Q);
%! assert (o == o2);
%! assert (o, 2.2912045849, 5e-11);
%!error <Wrong number of inputs> allele_cost (1, 2, 3, 4)
%!demo
%! % Genotypes of one SNP at the origin: the cost is -log P(genotype).
%! P = struct ('nSnp',1,'nDim',1,'nPaternal',1,'nMaternal',1,'isSame',0);
%! for g = 0:2
%!   printf ("genotype %d: cost %.6f\n", g, allele_cost ([0 0], g, struct ('A',1,'B',0), 1, P));
%! end
