%HMM_DECODE  Viterbi: most probable state path of a hidden Markov model.
%
%   [PATH, SCORE] = HMM_DECODE(EM, ST, EV, N, T)
%   [PATH, SCORE] = HMM_DECODE(EM, ST, EV, N, T, LOGFLAG)
%
%   Takes the model of HMM_SMOOTH. Returns, each only when requested:
%     PATH   1 x T double, the best path as 0-based state numbers (0..N-1)
%     SCORE  1x1 log score of that path
%   Ties go to the lowest state number; a candidate must exceed -realmax to
%   be chosen, so an impossible position falls back to state 0 and a path
%   with no possible end scores -realmax. A NaN among the candidates of any
%   step or among the final scores (a NaN emission or event value on some
%   path) makes SCORE NaN; PATH is then the best path found among the
%   candidates that are not NaN.
%   With N = 0 there is no state to name: PATH is 1 x T of NaN and SCORE
%   is -realmax.
%
%   From 48 states on, the states of each step are shared among threads
%   where the work pays for it, on cores idle at the call's start; the
%   environment variable SNP_THREADS caps the threads (1: the calling
%   thread only). The result is the same either way.
%
%   Errors (message, identifier):
%     "Too few input parameters, at least 5."  hmm_decode:tooFewInputs
%     "Too many output parameters"              hmm_decode:tooManyOutputs
%     "Input parameter dimension mismatch."     hmm_decode:dimensionMismatch
%     "Inputs 1 to 3 must be real double matrices"
%                                               hmm_decode:notRealDouble
%     "Inputs 4 to 6 must be real numbers, not empty"
%                                               hmm_decode:notRealNumber
%     "Inputs 4 to 6 must lie in the signed 32-bit range"
%                                               hmm_decode:outOfRange
%         N, T or LOGFLAG NaN, +-Inf or beyond +-2^31
%     "Input has 2^31 or more elements"         hmm_decode:tooLarge
%
%   Example (the model of the HMM_SMOOTH example):
%     Em = [0.9 0.2 0.8; 0.1 0.8 0.2];
%     St = [1 0 0 1; 0 1 1 0];
%     Ev = [0.9 0.1; 0.9 0.1];
%     [path, score] = hmm_decode(Em, St, Ev, 2, 3);
%     fprintf('%d ', path + 1); fprintf('\nscore = %.4f\n', score)
%   prints:
%     1 1 1
%     score = -2.8418
%   PATH is 0-based: PATH + 1 are the state numbers of MATLAB and Octave.
%
%   Recipe (a standard HMM: N x N transition matrix Tr, initial distribution
%   p0, N x M emission matrix E, symbols y): one event kind of log -1 each
%   step whose weights are -log(Tr) gives every step the score log Tr(a,b);
%   a weight of 0 (Tr = 1) scores 0, a weight of Inf (Tr = 0) -Inf. The
%   first column of emissions carries log(p0) + log(N), which replaces the
%   uniform start. Inputs in logs (LOGFLAG = 1) keep the weights exact.
%     Tr = [0.8 0.15 0.05; 0.1 0.7 0.2; 0.2 0.2 0.6];
%     p0 = [0.5 0.3 0.2];
%     E = [0.7 0.2 0.1; 0.1 0.6 0.3; 0.2 0.2 0.6];
%     y = [1 1 2 3 3 2 1 3];
%     N = size(Tr, 1);  T = numel(y);
%     EM = log(E(:, y));  EM(:, 1) = EM(:, 1) + log(p0(:)) + log(N);
%     ST = [-log(Tr), zeros(N)];
%     EV = [-ones(T-1, 1), zeros(T-1, 1)];
%     states = hmm_decode(EM, ST, EV, N, T, 1) + 1;
%     [post, logZ] = hmm_smooth(EM, ST, EV, N, T, 1);
%     fprintf('%d ', states); fprintf('\nlogZ = %.4f\n', logZ)
%   prints:
%     1 1 2 2 2 2 2 2
%     logZ = -9.1123
%   STATES is what hmmviterbi(y, Tr, E) of the statistics package gives
%   once that function's own conventions are matched (it starts in state 1
%   and adds max_k log Tr(x_T, k) at the end: give it a silent start state
%   whose row is p0, an absorbing end state and one extra symbol that only
%   the end state emits, appended to y). POST and LOGZ are those of a
%   scaled forward-backward pass of the same model, to rounding.
%
%   See also HMM_SMOOTH.

%!test
%! Em = [0.9 0.2 0.8; 0.1 0.8 0.2];
%! St = [1 0 0 1; 0 1 1 0];
%! Ev = [0.9 0.1; 0.9 0.1];
%! [path, score] = hmm_decode (Em, St, Ev, 2, 3);
%! assert (path, [0 0 0]);
%! assert (score, -2.8418, 5e-5);
%!test
%! Tr = [0.8 0.15 0.05; 0.1 0.7 0.2; 0.2 0.2 0.6];
%! p0 = [0.5 0.3 0.2];
%! E = [0.7 0.2 0.1; 0.1 0.6 0.3; 0.2 0.2 0.6];
%! y = [1 1 2 3 3 2 1 3];
%! N = size (Tr, 1);  T = numel (y);
%! EM = log (E(:, y));  EM(:, 1) = EM(:, 1) + log (p0(:)) + log (N);
%! ST = [-log(Tr), zeros(N)];
%! EV = [-ones(T-1, 1), zeros(T-1, 1)];
%! assert (hmm_decode (EM, ST, EV, N, T, 1) + 1, [1 1 2 2 2 2 2 2]);
%! [post, logZ] = hmm_smooth (EM, ST, EV, N, T, 1);
%! assert (logZ, -9.1123, 5e-5);
%!error <Too many output parameters> [a, b, c] = hmm_decode (1, zeros (1, 2), zeros (0, 2), 1, 1)
%!demo
%! % The best path of the HMM_SMOOTH example's model, 0-based.
%! Em = [0.9 0.2 0.8; 0.1 0.8 0.2];
%! [path, score] = hmm_decode (Em, [1 0 0 1; 0 1 1 0], [0.9 0.1; 0.9 0.1], 2, 3)
