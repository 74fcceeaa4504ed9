function [post, logp] = hmm_posterior(seq, TRANS, EMIS, varargin)
%HMM_POSTERIOR  Posterior state probabilities of a standard discrete HMM.
%
%   POST = HMM_POSTERIOR(SEQ, TRANS, EMIS)
%   [POST, LOGP] = HMM_POSTERIOR(SEQ, TRANS, EMIS, 'Start', P0, 'Symbols', NAMES)
%
%   The model and results of MATLAB's HMMDECODE: TRANS(i,j) = P(state j
%   next | state i), EMIS(i,k) = P(symbol k | state i); the chain is in
%   state 1 before the first symbol, so the first state is drawn from
%   TRANS(1,:) (or from P0 with 'Start'). SEQ holds symbol numbers 1..M, or
%   elements of NAMES with 'Symbols' (see HMM_STANDARD_INPUTS).
%     POST  N x L, POST(i,t) = P(state i at position t | SEQ); each column
%           sums to 1
%     LOGP  the natural log of P(SEQ), summed over all paths
%   Computed by HMM_SMOOTH in the log domain, so any length gives a finite
%   LOGP. When no path is possible, LOGP is -Inf and POST is NaN. An empty
%   SEQ gives an N x 0 POST and LOGP 0.
%
%   Errors: those of HMM_STANDARD_INPUTS (bad TRANS, EMIS, 'Start',
%   symbols or options).
%
%   Example:
%     TRANS = [0.95 0.05; 0.1 0.9];
%     EMIS = [1/6 1/6 1/6 1/6 1/6 1/6; 1/10 1/10 1/10 1/10 1/10 1/2];
%     seq = [1 3 6 6 6 6 6 2 6 6 1 4];
%     [post, logp] = hmm_posterior(seq, TRANS, EMIS);
%     fprintf('%.2f ', post(2, :)); fprintf('\nlogp = %.4f\n', logp)
%   prints:
%     0.13 0.36 0.76 0.90 0.95 0.96 0.95 0.90 0.89 0.84 0.65 0.56
%     logp = -17.8617
%
%   Octave's statistics package has no HMMDECODE; MATLAB's computes the
%   same POST and LOGP by scaled forward-backward sums (to rounding).
%
%   See also HMM_PATH, HMM_STANDARD_INPUTS, HMM_SMOOTH.

%!test
%! TRANS = [0.95 0.05; 0.1 0.9];
%! EMIS = [1/6 1/6 1/6 1/6 1/6 1/6; 1/10 1/10 1/10 1/10 1/10 1/2];
%! seq = [1 3 6 6 6 6 6 2 6 6 1 4];
%! [post, logp] = hmm_posterior(seq, TRANS, EMIS);
%! assert(sum(post, 1), ones(1, 12), 1e-12);
%! assert(logp, -17.8617, 5e-5);
%!demo
%! % How sure is the model that the loaded die was in use?
%! TRANS = [0.95 0.05; 0.1 0.9];
%! EMIS = [ones(1, 6) / 6; [ones(1, 5) / 10, 1/2]];
%! rand('seed', 3);
%! seq = [randi(6, 1, 20), 6 6 3 6 6 6 1 6 6 6, randi(6, 1, 20)];
%! post = hmm_posterior(seq, TRANS, EMIS);
%! fprintf('%4.2f ', post(2, :)); fprintf('\n')

  [EM, ST, EV, N, T] = hmm_standard_inputs(seq, TRANS, EMIS, varargin{:});
  if T == 0
    post = zeros(N, 0);
    logp = 0;
    return;
  end
  [post, logZ] = hmm_smooth(EM, ST, EV, N, T, 1);
  % The kernels' floor for "no possible path" is -realmax.
  if logZ <= -realmax
    logZ = -Inf;
    post(:) = NaN;
  end
  logp = logZ;
end
