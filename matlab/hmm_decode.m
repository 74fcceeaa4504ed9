%HMM_DECODE  Viterbi: the most probable state path of a hidden Markov model.
%   [PATH, SCORE] = HMM_DECODE(EM, ST, EV, N, T)
%   [PATH, SCORE] = HMM_DECODE(EM, ST, EV, N, T, LOGFLAG)
%
%   Takes the model of HMM_SMOOTH. Returns, each only when requested:
%     PATH   1 x T double, the best path as 0-based state numbers (0..N-1)
%     SCORE  1x1 log score of that path
%   Ties go to the lowest state number; a candidate must exceed -realmax to
%   be chosen, so an impossible position falls back to state 0 and a path
%   with no possible end scores -realmax.
%   With N = 0 there is no state to name: PATH is 1 x T of NaN and SCORE
%   is -realmax.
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
%   Example:
%     [path, score] = hmm_decode([0.2 0.5; 0.8 0.5], zeros(2,4), [0.5 0.5], 2, 2)
%     % path = [1 0]; add 1 for MATLAB/Octave state numbers
%
%   See also HMM_SMOOTH.
