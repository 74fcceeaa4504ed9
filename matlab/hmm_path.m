function [path, logp] = hmm_path(seq, TRANS, EMIS, varargin)
%HMM_PATH  Most probable state path of a standard discrete HMM (Viterbi).
%
%   PATH = HMM_PATH(SEQ, TRANS, EMIS)
%   [PATH, LOGP] = HMM_PATH(SEQ, TRANS, EMIS, 'Start', P0, 'Symbols', NAMES)
%
%   The model and result of MATLAB's HMMVITERBI: TRANS(i,j) = P(state j
%   next | state i), EMIS(i,k) = P(symbol k | state i); the chain is in
%   state 1 before the first symbol, so the first state is drawn from
%   TRANS(1,:) (or from P0 with 'Start'). SEQ holds symbol numbers 1..M, or
%   elements of NAMES with 'Symbols' (see HMM_STANDARD_INPUTS).
%     PATH  1 x L double, the most probable states, 1-based
%     LOGP  the natural log of the joint probability of PATH and SEQ
%   Computed by HMM_DECODE in the log domain, so any length gives a finite
%   LOGP (a scaled product would underflow to 0). LOGP is -Inf when no
%   path is possible (the path then follows state 1 where every state is
%   impossible). Ties go to the lowest state. An empty SEQ gives a 1 x 0
%   PATH and LOGP 0.
%
%   Errors: those of HMM_STANDARD_INPUTS (bad TRANS, EMIS, 'Start',
%   symbols or options).
%
%   Example:
%     TRANS = [0.95 0.05; 0.1 0.9];
%     EMIS = [1/6 1/6 1/6 1/6 1/6 1/6; 1/10 1/10 1/10 1/10 1/10 1/2];
%     seq = [1 3 6 6 6 6 6 2 6 6 1 4];
%     [path, logp] = hmm_path(seq, TRANS, EMIS);
%     disp(path); fprintf('logp = %.4f\n', logp)
%   prints:
%        1   1   2   2   2   2   2   2   2   2   2   2
%     logp = -19.3899
%
%   Octave's statistics package has HMMVITERBI with the same start in
%   state 1, but it adds max_k log TRANS(s_L, k) after the last symbol: its
%   LOGP differs by that term, and where that term favours another last
%   state its path ends differently. HMM_PATH has no such term.
%
%   See also HMM_POSTERIOR, HMM_STANDARD_INPUTS, HMM_DECODE.

%!test
%! TRANS = [0.95 0.05; 0.1 0.9];
%! EMIS = [1/6 1/6 1/6 1/6 1/6 1/6; 1/10 1/10 1/10 1/10 1/10 1/2];
%! seq = [1 3 6 6 6 6 6 2 6 6 1 4];
%! [path, logp] = hmm_path(seq, TRANS, EMIS);
%! assert(path, [1 1 2 2 2 2 2 2 2 2 2 2]);
%! assert(logp, -19.3899, 5e-5);
%!test
%! [path, logp] = hmm_path({'h', 't', 't'}, [0.9 0.1; 0.2 0.8], [0.5 0.5; 0.1 0.9], ...
%!                         'Symbols', {'h', 't'}, 'Start', [0 1]);
%! assert(path, [2 2 2]);
%! assert(logp, log(1 * 0.1 * 0.8 * 0.9 * 0.8 * 0.9), 1e-12);
%!demo
%! % A fair and a loaded die: where was the loaded one used?
%! TRANS = [0.95 0.05; 0.1 0.9];
%! EMIS = [ones(1, 6) / 6; [ones(1, 5) / 10, 1/2]];
%! rand('seed', 3);
%! seq = [randi(6, 1, 20), 6 6 3 6 6 6 1 6 6 6, randi(6, 1, 20)];
%! [path, logp] = hmm_path(seq, TRANS, EMIS);
%! disp(seq); disp(path); fprintf('log P(path, seq) = %.4f\n', logp)

  [EM, ST, EV, N, T] = hmm_standard_inputs(seq, TRANS, EMIS, varargin{:});
  if T == 0
    path = zeros(1, 0);
    logp = 0;
    return;
  end
  [path, score] = hmm_decode(EM, ST, EV, N, T, 1);
  path = path + 1;
  % The kernels' floor for "no possible path" is -realmax.
  if score <= -realmax
    score = -Inf;
  end
  logp = score;
end
