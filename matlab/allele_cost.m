%ALLELE_COST  Weighted negative log-likelihood of genotypes under a logistic allele-frequency model.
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
%     allele_cost([0 0], 0, struct('A',1,'B',0), 1, P)   % 2*log(2)
%
%   See also ALLELE_SLOPE, LSE_COMBINE.
