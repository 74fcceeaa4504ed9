%ALLELE_SLOPE  Exact gradient and Hessian of ALLELE_COST over locations.
%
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
%   Example (one SNP of genotype 2 at the origin, then one Newton step):
%     P = struct('nSnp',1,'nDim',1,'nPaternal',1,'nMaternal',1,'isSame',0);
%     X = [0 0];
%     [g, H] = allele_slope(X, 2, struct('A',1,'B',0), 1, P);
%     disp([g H])
%     X = X - reshape(H \ g, size(X));
%     disp(X)
%   prints:
%     -0.5000   0.2500        0
%     -0.5000        0   0.2500
%     2   2
%   With PARAM.isSame = 0 the slots are the columns of X in order, so a
%   Newton step on all candidates is X = X - reshape(H \ g, size(X)).
%
%   Recipe (locate one individual, isSame = 1): both parents stand at one
%   place x, the single column of X. Each coordinate of x is read by two
%   slots, so the derivatives with respect to x are sums over the slots:
%   with S = [eye(nDim); eye(nDim)], grad = S'*g and Hessian S'*H*S.
%     A = [1 0; 0 1; 1 1; 1 -1; -1 0.5; 0.5 2];  B = [0; 0.5; 0; 0; -0.5; 0];
%     G = [2 1 2 0 0 1];  W = ones(1, 6);  S = [eye(2); eye(2)];
%     P = struct('nSnp',6,'nDim',2,'nPaternal',1,'nMaternal',1,'isSame',1);
%     x = [0; 0];
%     for step = 1:8
%       [g, H] = allele_slope(x, G, struct('A',A,'B',B), W, P);
%       x = x - (S'*H*S) \ (S'*g);
%     end
%     fprintf('x = (%.4f, %.4f), gradient below 1e-10: %d\n', x, norm(S'*g) < 1e-10)
%   prints:
%     x = (0.8693, 0.3678), gradient below 1e-10: 1
%   examples/locate_individual.m does the same on simulated data.
%
%   See also ALLELE_COST.

%!test
%! P = struct ('nSnp',1,'nDim',1,'nPaternal',1,'nMaternal',1,'isSame',0);
%! X = [0 0];
%! [g, H] = allele_slope (X, 2, struct ('A',1,'B',0), 1, P);
%! assert (g, [-0.5; -0.5]);
%! assert (H, diag ([0.25 0.25]));
%! assert (X - reshape (H \ g, size (X)), [2 2]);
%!test
%! A = [1 0; 0 1; 1 1; 1 -1; -1 0.5; 0.5 2];  B = [0; 0.5; 0; 0; -0.5; 0];
%! G = [2 1 2 0 0 1];  W = ones (1, 6);  S = [eye(2); eye(2)];
%! P = struct ('nSnp',6,'nDim',2,'nPaternal',1,'nMaternal',1,'isSame',1);
%! x = [0; 0];
%! for step = 1:8
%!   [g, H] = allele_slope (x, G, struct ('A',A,'B',B), W, P);
%!   x = x - (S'*H*S) \ (S'*g);
%! end
%! assert (x, [0.8693; 0.3678], 5e-5);
%! assert (norm (S'*g) < 1e-10);
%!demo
%! % Newton steps for one individual whose parents stand at one place.
%! A = [1 0; 0 1; 1 1; 1 -1; -1 0.5; 0.5 2];  B = [0; 0.5; 0; 0; -0.5; 0];
%! G = [2 1 2 0 0 1];  W = ones (1, 6);  S = [eye(2); eye(2)];
%! P = struct ('nSnp',6,'nDim',2,'nPaternal',1,'nMaternal',1,'isSame',1);
%! x = [0; 0];
%! for step = 1:6
%!   [g, H] = allele_slope (x, G, struct ('A',A,'B',B), W, P);
%!   printf ("step %d: x = (%.6f, %.6f), |gradient| = %.2e\n", step, x, norm (S'*g));
%!   x = x - (S'*H*S) \ (S'*g);
%! end
