function [EM, ST, EV, N, T] = hmm_standard_inputs(seq, TRANS, EMIS, varargin)
%HMM_STANDARD_INPUTS  A standard discrete HMM as inputs of the HMM modules.
%
%   [EM, ST, EV, N, T] = HMM_STANDARD_INPUTS(SEQ, TRANS, EMIS)
%   [EM, ST, EV, N, T] = HMM_STANDARD_INPUTS(SEQ, TRANS, EMIS, 'Start', P0, 'Symbols', NAMES)
%
%   The model of MATLAB's HMMVITERBI / HMMDECODE: TRANS(i,j) the probability
%   of a step from state i to state j, EMIS(i,k) that state i emits symbol
%   k, the chain in state 1 before the first symbol (so the first state is
%   drawn from TRANS(1,:)), or drawn from P0 with 'Start'. SEQ holds symbol
%   numbers 1..M, or, with 'Symbols', elements of NAMES (a numeric vector or
%   a cell array of char; SEQ a vector of the same kind, or a char row of
%   one-letter names). Returns the log-mode inputs (sixth input 1) of
%     [path, score] = hmm_decode(EM, ST, EV, N, T, 1);
%     [post, logZ] = hmm_smooth(EM, ST, EV, N, T, 1);
%   EM = log(EMIS(:, SEQ)), with the first column also carrying log(P0)
%   in place of the modules' uniform start (log(1/N) taken off again);
%   ST = [-log(TRANS), zeros(N)] and EV = [-1 0] at every step, so each step
%   scores log TRANS(a, b) exactly (TRANS = 1: weight 0, score 0; TRANS = 0:
%   weight Inf, score -Inf). HMM_PATH and HMM_POSTERIOR call it.
%
%   Errors (message, identifier):
%     "TRANS must be a square real matrix of probabilities"
%                                               hmm_standard_inputs:badTrans
%     "EMIS must be a real matrix of probabilities with one row per state"
%                                               hmm_standard_inputs:badEmis
%     "'Start' must be a vector of N probabilities"
%                                               hmm_standard_inputs:badStart
%     "SEQ must hold symbol numbers 1 to size(EMIS, 2)"
%                                               hmm_standard_inputs:badSymbol
%     "SEQ holds a symbol that is not in 'Symbols'"
%                                               hmm_standard_inputs:badSymbol
%     "'Symbols' must name one symbol per column of EMIS"
%                                               hmm_standard_inputs:badSymbols
%     "Unknown option", "Options come as name/value pairs"
%                                               hmm_standard_inputs:badOption
%
%   Example (two states, two symbols):
%     TRANS = [0.9 0.1; 0.2 0.8];  EMIS = [0.7 0.3; 0.1 0.9];
%     [EM, ST, EV, N, T] = hmm_standard_inputs([1 2 2 2], TRANS, EMIS);
%     disp(hmm_decode(EM, ST, EV, N, T, 1) + 1)
%   prints:
%        1   2   2   2
%
%   See also HMM_PATH, HMM_POSTERIOR, HMM_DECODE, HMM_SMOOTH.

%!test
%! TRANS = [0.9 0.1; 0.2 0.8];  EMIS = [0.7 0.3; 0.1 0.9];
%! [EM, ST, EV, N, T] = hmm_standard_inputs([1 2 2 2], TRANS, EMIS);
%! assert(hmm_decode(EM, ST, EV, N, T, 1) + 1, [1 2 2 2]);
%! assert(size(ST), [2 4]);
%! assert(EV, [-1 0; -1 0; -1 0]);
%!error <symbol numbers> hmm_standard_inputs([1 3], eye(2), eye(2))

  if ~isnumeric(TRANS) || ~isreal(TRANS) || ndims(TRANS) > 2 || size(TRANS, 1) ~= size(TRANS, 2) ...
     || any(~(TRANS(:) >= 0 & TRANS(:) <= 1))
    error('hmm_standard_inputs:badTrans', 'TRANS must be a square real matrix of probabilities');
  end
  N = size(TRANS, 1);
  if ~isnumeric(EMIS) || ~isreal(EMIS) || ndims(EMIS) > 2 || size(EMIS, 1) ~= N ...
     || any(~(EMIS(:) >= 0 & EMIS(:) <= 1))
    error('hmm_standard_inputs:badEmis', ...
          'EMIS must be a real matrix of probabilities with one row per state');
  end
  M = size(EMIS, 2);
  p0 = [];
  names = [];
  named = false;
  if mod(numel(varargin), 2) ~= 0
    error('hmm_standard_inputs:badOption', 'Options come as name/value pairs');
  end
  for k = 1:2:numel(varargin)
    name = varargin{k};
    if ~ischar(name)
      error('hmm_standard_inputs:badOption', 'Options come as name/value pairs');
    end
    switch lower(name)
      case 'start'
        p0 = varargin{k + 1};
        if ~isnumeric(p0) || ~isreal(p0) || numel(p0) ~= N || ~isvector(p0) && N > 0 ...
           || any(~(p0(:) >= 0 & p0(:) <= 1))
          error('hmm_standard_inputs:badStart', '''Start'' must be a vector of N probabilities');
        end
        p0 = double(p0(:));
      case 'symbols'
        names = varargin{k + 1};
        named = true;
        if numel(names) ~= M || ~(isnumeric(names) || iscellstr(names) || ischar(names))
          error('hmm_standard_inputs:badSymbols', ...
                '''Symbols'' must name one symbol per column of EMIS');
        end
      otherwise
        error('hmm_standard_inputs:badOption', 'Unknown option');
    end
  end
  y = symbol_numbers(seq, names, named, M);
  T = numel(y);
  if isempty(p0)
    if N > 0
      p0 = double(TRANS(1, :)');
    else
      p0 = zeros(0, 1);
    end
  end
  EM = log(double(EMIS(:, y)));
  if T > 0
    % The modules start uniformly (log(1/N) in the first column); P0 takes
    % its place.
    EM(:, 1) = (EM(:, 1) + log(p0)) - log(1 / N);
  end
  ST = [-log(double(TRANS)), zeros(N)];
  EV = [-ones(max(T - 1, 0), 1), zeros(max(T - 1, 0), 1)];
end

function y = symbol_numbers(seq, names, named, M)
  if ~named
    if ~(isnumeric(seq) || islogical(seq)) || ~isreal(seq) || ~isvector(seq) && ~isempty(seq) ...
       || any(seq(:) ~= fix(seq(:))) || any(seq(:) < 1 | seq(:) > M)
      error('hmm_standard_inputs:badSymbol', 'SEQ must hold symbol numbers 1 to size(EMIS, 2)');
    end
    y = double(seq(:)');
    return;
  end
  if ischar(names)
    names = num2cell(names(:)');
  end
  if iscell(names)
    if ischar(seq)
      seq = num2cell(seq(:)');
    end
    if ~iscellstr(seq)
      error('hmm_standard_inputs:badSymbol', 'SEQ holds a symbol that is not in ''Symbols''');
    end
    [found, y] = ismember(seq(:)', names(:)');
  else
    if ~isnumeric(seq) || ~isreal(seq)
      error('hmm_standard_inputs:badSymbol', 'SEQ holds a symbol that is not in ''Symbols''');
    end
    [found, y] = ismember(double(seq(:)'), double(names(:)'));
  end
  if ~all(found)
    error('hmm_standard_inputs:badSymbol', 'SEQ holds a symbol that is not in ''Symbols''');
  end
  y = double(y);
end
