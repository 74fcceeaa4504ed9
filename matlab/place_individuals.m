function [X, SE, INFO] = place_individuals(G, coef, varargin)
%PLACE_INDIVIDUALS  Place every row of a genotype matrix on the map.
%
%   [X, SE, INFO] = PLACE_INDIVIDUALS(G, COEF)
%   [X, SE, INFO] = PLACE_INDIVIDUALS(G, COEF, NAME, VALUE, ...)
%
%   PLACE_INDIVIDUAL for each row of G (one individual per row, one SNP per
%   column, NaN where missing), serially by default or across worker
%   processes. Every location has the same bits either way.
%     X     nDim x nInd (one shared location per individual), or
%           nDim x 2 x nInd ('Parents', 'two': [paternal maternal])
%     SE    the standard errors, shaped as X
%     INFO  1 x nInd struct array, one INFO of PLACE_INDIVIDUAL each
%
%   Options: those of PLACE_INDIVIDUAL ('Parents', 'Start', 'MaxIter',
%   'GradTol', 'StepTol'; a 'Start' of nDim x nInd, or nDim x 2 x nInd for
%   two parents, gives each individual its own), and
%     'Workers'   number of worker processes (default 1: serial, in this
%                 process). More than 1 runs the rows with PARARRAYFUN of
%                 Octave's parallel package (pkg load parallel), or, in
%                 MATLAB, with PARFOR (Parallel Computing Toolbox); the
%                 workers must find the modules on their path.
%
%   Errors (message, identifier): those of PLACE_INDIVIDUAL, and
%     "G must be a real numeric matrix, one individual per row"
%                                                place_individuals:badGenotypes
%     "'Workers' must be a positive whole number"
%                                                place_individuals:badOption
%     "'Workers' above 1 needs Octave's parallel package (pkg install -forge parallel)"
%                                                place_individuals:noParallel
%     "'Start' must be nDim x 1, nDim x 2, nDim x nInd or nDim x 2 x nInd"
%                                                place_individuals:badStart
%
%   Example (three individuals; the second has a missing genotype):
%     rand('seed', 2); randn('seed', 2);
%     coef = struct('A', randn(300, 2), 'B', 0.3 * randn(300, 1));
%     where = [0.5 -0.5 0; 0.2 0.4 -0.6];
%     f = 1 ./ (1 + exp(-(coef.A * where + coef.B)));
%     G = ((rand(size(f)) < f) + (rand(size(f)) < f))';
%     G(2, 10) = NaN;
%     [X, SE, INFO] = place_individuals(G, coef);
%     fprintf('%d ', all(abs(X - where) < 3 * SE)); fprintf('\n')
%     fprintf('%d ', [INFO.converged]); fprintf('\n')
%   prints:
%     1 1 1
%     1 1 1
%
%   See also PLACE_INDIVIDUAL, PARARRAYFUN.

%!test
%! rand('seed', 2); randn('seed', 2);
%! coef = struct('A', randn(300, 2), 'B', 0.3 * randn(300, 1));
%! where = [0.5 -0.5 0; 0.2 0.4 -0.6];
%! f = 1 ./ (1 + exp(-(coef.A * where + coef.B)));
%! G = ((rand(size(f)) < f) + (rand(size(f)) < f))';
%! G(2, 10) = NaN;
%! [X, SE, INFO] = place_individuals(G, coef);
%! assert(all(abs(X(:) - where(:)) < 3 * SE(:)));
%! assert([INFO.converged], true(1, 3));
%!error <positive whole number> place_individuals([0 1], struct('A', [1; 2], 'B', [0 0]), 'Workers', 0)

  if ~(isnumeric(G) || islogical(G)) || ~isreal(G) || ndims(G) > 2
    error('place_individuals:badGenotypes', 'G must be a real numeric matrix, one individual per row');
  end
  workers = 1;
  starts = [];
  pass = {};
  two = false;
  if mod(numel(varargin), 2) ~= 0
    error('place_individual:badOption', 'Options come as name/value pairs');
  end
  for k = 1:2:numel(varargin)
    name = varargin{k};
    value = varargin{k + 1};
    if ischar(name) && strcmpi(name, 'workers')
      if ~isnumeric(value) || ~isscalar(value) || ~isreal(value) || ~(value >= 1) ...
         || value ~= fix(value) || isinf(value)
        error('place_individuals:badOption', '''Workers'' must be a positive whole number');
      end
      workers = double(value);
    elseif ischar(name) && strcmpi(name, 'start')
      starts = value;
    else
      if ischar(name) && strcmpi(name, 'parents') && ischar(value)
        two = strcmpi(value, 'two');
      end
      pass(end + 1:end + 2) = {name, value}; %#ok<AGROW>
    end
  end
  nInd = size(G, 1);
  d = 0;
  if isstruct(coef) && numel(coef) == 1 && isfield(coef, 'A')
    d = size(coef.A, 2);
  end
  per = 1 + two;
  start_of = start_picker(starts, d, per, nInd);

  rowopts = cell(1, nInd);
  for i = 1:nInd
    rowopts{i} = [pass, start_of(i)];
  end
  % Workers get an anonymous function of public calls only (they cannot
  % see this file's subfunctions).
  one = @(i) place_individual(G(i, :), coef, rowopts{i}{:});
  if workers > 1 && nInd > 1
    [xs, ses, infos] = run_parallel(one, nInd, workers);
  else
    xs = cell(1, nInd); ses = xs; infos = xs;
    for i = 1:nInd
      [xs{i}, ses{i}, infos{i}] = one(i);
    end
  end

  if two
    X = zeros(d, 2, nInd);
    SE = zeros(d, 2, nInd);
  else
    X = zeros(d, nInd);
    SE = zeros(d, nInd);
  end
  INFO = repmat(struct(), 1, 0);
  for i = 1:nInd
    if two
      X(:, :, i) = xs{i};
      SE(:, :, i) = ses{i};
    else
      X(:, i) = xs{i};
      SE(:, i) = ses{i};
    end
    if i == 1
      INFO = repmat(infos{i}, 1, nInd);
    else
      INFO(i) = infos{i};
    end
  end
end

function pick = start_picker(starts, d, per, nInd)
  % A function of the row giving its 'Start' option (none: the default).
  if isempty(starts)
    pick = @(i) {};
    return;
  end
  if ~isnumeric(starts) || ~isreal(starts) || size(starts, 1) ~= d
    error('place_individuals:badStart', ...
          '''Start'' must be nDim x 1, nDim x 2, nDim x nInd or nDim x 2 x nInd');
  end
  s = double(starts);
  if ndims(s) == 2 && (size(s, 2) == 1 || size(s, 2) == per) && ~(per == 1 && nInd > 1 && size(s, 2) == nInd)
    pick = @(i) {'Start', s};
  elseif per == 1 && ndims(s) == 2 && size(s, 2) == nInd
    pick = @(i) {'Start', s(:, i)};
  elseif per == 2 && ndims(s) == 3 && size(s, 2) == 2 && size(s, 3) == nInd
    pick = @(i) {'Start', s(:, :, i)};
  else
    error('place_individuals:badStart', ...
          '''Start'' must be nDim x 1, nDim x 2, nDim x nInd or nDim x 2 x nInd');
  end
end

function [xs, ses, infos] = run_parallel(one, nInd, workers)
  if exist('OCTAVE_VERSION', 'builtin')
    if ~exist('pararrayfun', 'file')
      try
        pkg('load', 'parallel');
      catch
      end
    end
    if ~exist('pararrayfun', 'file')
      error('place_individuals:noParallel', ...
            '''Workers'' above 1 needs Octave''s parallel package (pkg install -forge parallel)');
    end
    % One kernel thread per worker process, so that the workers never
    % oversubscribe the machine; the results are the same for any count.
    old = getenv('SNP_THREADS');
    setenv('SNP_THREADS', '1');
    restore = onCleanup(@() setenv('SNP_THREADS', old));
    [xs, ses, infos] = pararrayfun(workers, one, 1:nInd, 'UniformOutput', false, ...
                                   'VerboseLevel', 0);
  else
    xs = cell(1, nInd); ses = xs; infos = xs;
    parfor (i = 1:nInd, workers)
      [xs{i}, ses{i}, infos{i}] = one(i);
    end
  end
end
