%ALLELE_SLOPE  Exact gradient and dense Hessian of ALLELE_COST over candidate coordinates.
%   [GRAD, HESS] = ALLELE_SLOPE(X, G, COEF, W, PARAM) takes the inputs of
%   ALLELE_COST and returns its first and second derivatives with respect
%   to the coordinates of every candidate slot.
%
%   Slots: paternal candidate j is slot j, maternal candidate k is slot
%   nPaternal + k; coordinate d of slot s has flat index d + (s-1)*nDim.
%   With PARAM.isSame the maternal candidates read the paternal columns of
%   X but keep their own slots, so N = (nPaternal + nMaternal)*nDim always.
%
%   Outputs:
%     GRAD   N x 1 double, dO/dx
%     HESS   N x N double, d2O/dx dx' (symmetric up to the last bits of
%            rounding); formed only when two outputs are requested
%
%   Errors: those of ALLELE_COST, with identifiers allele_slope:<reason>;
%   "Input is not feasible" also when N*N reaches 2^31.
%
%   Example (one SNP of genotype 2 at the origin):
%     P = struct('nSnp',1,'nDim',1,'nPaternal',1,'nMaternal',1,'isSame',0);
%     [g, H] = allele_slope([0 0], 2, struct('A',1,'B',0), 1, P)
%     % g = [-0.5; -0.5], H = diag([0.25 0.25])
%
%   A Newton step on the candidate locations:
%     x = x - reshape(H \ g, size(x));
%
%   See also ALLELE_COST.
