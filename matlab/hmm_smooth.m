%HMM_SMOOTH  Log-domain forward-backward: posterior state probabilities.
%
%   [POST, LOGZ, ALPHA, BETA] = HMM_SMOOTH(EM, ST, EV, N, T)
%   [...] = HMM_SMOOTH(EM, ST, EV, N, T, LOGFLAG)
%
%   N states over T positions. The first state is uniform (log(1/N)); the
%   step from state a at position t to state b at t+1 scores
%   sum over k with ST(a,(k-1)*N+b) > 0 of ST(a,(k-1)*N+b) * log(EV(t,k)).
%
%   Inputs (real double):
%     EM       N x T emission probabilities (their logs when LOGFLAG ~= 0)
%     ST       N x (K*N) structure weights, K = 2 or 4 blocks of N x N,
%              never logged; weights <= 0 (and NaN) are ignored
%     EV       (T-1) x K event probabilities (logs when LOGFLAG ~= 0)
%     N, T     counts, truncated toward zero (any numeric class or logical)
%     LOGFLAG  optional; truncated toward zero, 0 = probabilities (default)
%
%   Outputs, each computed only when requested:
%     POST   N x T posterior probabilities exp(alpha + beta - logZ)
%     LOGZ   1x1 log-likelihood of all the data
%     ALPHA  N x T forward table (log domain)
%     BETA   N x T backward table (log domain); last column 0
%   Log-sums start at -realmax: a state that no step can reach holds
%   -realmax (plus its emission's log) rather than -Inf, and a state whose
%   emission is 0 holds -Inf. Where no path is possible at all (LOGZ is
%   -realmax), every posterior is NaN. A NaN in the inputs spreads to every
%   entry that depends on it.
%   With N = 0 the tables are 0 x T and LOGZ is -realmax.
%   The two passes run at once on two threads where the work pays for it,
%   and from 16 states on the states of each step are shared among more
%   threads per pass, on cores idle at the call's start; the environment
%   variable SNP_THREADS caps the threads (1: the calling thread only).
%   The results are the same bits either way.
%
%   Errors (message, identifier):
%     "Too few input parameters, at least 5."  hmm_smooth:tooFewInputs
%     "Too many output parameters"              hmm_smooth:tooManyOutputs
%     "Input parameter dimension mismatch."     hmm_smooth:dimensionMismatch
%     "Inputs 1 to 3 must be real double matrices"
%                                               hmm_smooth:notRealDouble
%     "Inputs 4 to 6 must be real numbers, not empty"
%                                               hmm_smooth:notRealNumber
%     "Inputs 4 to 6 must lie in the signed 32-bit range"
%                                               hmm_smooth:outOfRange
%         N, T or LOGFLAG NaN, +-Inf or beyond +-2^31
%     "Input has 2^31 or more elements"         hmm_smooth:tooLarge
%
%   Example (two states over three positions; event kind 1 keeps the
%   state, kind 2 switches it, with probabilities 0.9 and 0.1 at each step):
%     Em = [0.9 0.2 0.8; 0.1 0.8 0.2];   % P(data at t | state), N x T
%     St = [1 0 0 1; 0 1 1 0];           % block 1: stay, block 2: switch
%     Ev = [0.9 0.1; 0.9 0.1];           % P(event kind k on step t -> t+1)
%     [post, logZ] = hmm_smooth(Em, St, Ev, 2, 3);
%     fprintf('%.4f %.4f %.4f\n', post'); fprintf('logZ = %.4f\n', logZ)
%   prints:
%     0.8728 0.7642 0.8161
%     0.1272 0.2358 0.1839
%     logZ = -2.5333
%
%   A model given as a transition matrix, an initial distribution and
%   emission probabilities: see the recipe in HMM_DECODE (the same inputs
%   give the posteriors and log-likelihood of that model here).
%
%   See also HMM_DECODE, LSE_COMBINE.

%!test
%! Em = [0.9 0.2 0.8; 0.1 0.8 0.2];
%! St = [1 0 0 1; 0 1 1 0];
%! Ev = [0.9 0.1; 0.9 0.1];
%! [post, logZ] = hmm_smooth (Em, St, Ev, 2, 3);
%! assert (post, [0.8728 0.7642 0.8161; 0.1272 0.2358 0.1839], 5e-5);
%! assert (logZ, -2.5333, 5e-5);
%! assert (sum (post, 1), ones (1, 3), 1e-15);
%!error <Too few input parameters> hmm_smooth (1, 2, 3, 4)
%!demo
%! % Two states, stay with 0.9 or switch with 0.1 at each step.
%! Em = [0.9 0.2 0.8; 0.1 0.8 0.2];
%! [post, logZ] = hmm_smooth (Em, [1 0 0 1; 0 1 1 0], [0.9 0.1; 0.9 0.1], 2, 3)
