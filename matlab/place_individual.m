function [x, se, info] = place_individual(g, coef, varargin)
%PLACE_INDIVIDUAL  Place one individual on the map from its genotypes.
%
%   [X, SE, INFO] = PLACE_INDIVIDUAL(G, COEF)
%   [X, SE, INFO] = PLACE_INDIVIDUAL(G, COEF, NAME, VALUE, ...)
%
%   Maximum-likelihood location of an individual under the logistic allele
%   model of ALLELE_COST: Newton steps on ALLELE_COST / ALLELE_SLOPE with a
%   backtracking line search.
%     G     genotypes, one per SNP (0, 1 or 2; NaN where missing), row or
%           column. A missing genotype is left out through a zero pair
%           weight, so it adds nothing to the cost, gradient or Hessian.
%     COEF  struct with A (nSnp x nDim slopes) and B (nSnp intercepts).
%   Returns
%     X     nDim x 1, the location both parents share ('Parents', 'shared',
%           the default), or nDim x 2, [paternal maternal] ('Parents', 'two')
%     SE    standard errors of X (same shape): the square roots of the
%           diagonal of the inverse Hessian of the cost at X, the
%           asymptotic covariance of the estimate; NaN where the Hessian at
%           X is not positive definite
%     INFO  struct: converged (true when the gradient, step or flatness
%           test stopped the run), reason ('gradient', 'step', 'flat',
%           'iterations' or 'no descent'), message (a sentence saying why it stopped and
%           which fallbacks were taken), iterations (accepted steps),
%           cost (the cost at X), costs (the cost at the start and after
%           each accepted step; never increasing), gradient_norm,
%           hessian ('positive definite', 'singular' or 'indefinite', at
%           X), fallbacks (steps taken with a shifted Hessian), covariance
%           (the inverse Hessian, NaN where not positive definite)
%
%   Options (name/value pairs):
%     'Parents'   'shared' (default) or 'two'
%     'Start'     start location, nDim x 1 (shared) or nDim x 2 (two; a
%                 nDim x 1 start is used for both parents). Default zeros.
%                 Two parents started at one place stay together: the model
%                 is the same with the parents swapped.
%     'MaxIter'   most Newton steps (default 50)
%     'GradTol'   stop when the 2-norm of the gradient is at most this
%                 (default 1e-8)
%     'StepTol'   stop when an accepted step is at most StepTol*(1 + |X|)
%                 (default 1e-12)
%
%   Each step solves H*d = -grad by a Cholesky factorization written out
%   in a fixed order (so every host and engine gives the same bits). When
%   H is not positive definite (a zero pivot: 'singular'; a negative one:
%   'indefinite'), the step uses H + mu*I with the smallest mu = 1e-8*s*10^k
%   (s the largest |H(i,i)|, at least 1) that is positive definite, and
%   INFO counts it as a fallback. The line search halves the step until
%   the cost falls by at least 1e-4 of the predicted decrease (Armijo); a
%   step that would raise the cost, or give NaN, is never taken. Where the
%   predicted decrease is below the rounding of the cost (1024*eps*|cost|),
%   a step that does not raise it is taken, and one that does ends the run
%   with reason 'flat': X is then the optimum to within what the cost can
%   tell (the remaining Newton step is far below SE). If no step of length
%   2^-40 or more lowers the cost, the run stops with reason 'no descent'.
%
%   Errors (message, identifier):
%     "G must be a real numeric vector"          place_individual:badGenotypes
%     "COEF must be a struct with fields A and B"
%                                                place_individual:badCoef
%     "COEF.A must have one row per genotype and COEF.B one value per row"
%                                                place_individual:shapeMismatch
%     "Unknown option"                           place_individual:badOption
%     "Options come as name/value pairs"         place_individual:badOption
%     "'Parents' must be 'shared' or 'two'"      place_individual:badOption
%     "'Start' must be nDim x 1 or nDim x 2 (two parents)"
%                                                place_individual:badStart
%     "'MaxIter', 'GradTol' and 'StepTol' must be non-negative numbers"
%                                                place_individual:badOption
%   and the errors of ALLELE_COST / ALLELE_SLOPE (a genotype other than 0,
%   1, 2 after truncation: "Wrong genotype value").
%
%   Example (an individual simulated at (0.5, -0.3) from 400 SNPs):
%     rand('seed', 1); randn('seed', 1);
%     coef = struct('A', randn(400, 2), 'B', 0.3 * randn(400, 1));
%     f = 1 ./ (1 + exp(-(coef.A * [0.5; -0.3] + coef.B)));
%     g = (rand(400, 1) < f) + (rand(400, 1) < f);
%     g(7) = NaN;                                   % one missing genotype
%     [x, se, info] = place_individual(g, coef);
%     fprintf('%s, %d steps\n', info.reason, info.iterations)
%     fprintf('within 3 se: %d\n', all(abs(x - [0.5; -0.3]) < 3 * se))
%   prints:
%     gradient, 4 steps
%     within 3 se: 1
%
%   See also PLACE_INDIVIDUALS, ALLELE_COST, ALLELE_SLOPE.

%!test
%! rand('seed', 1); randn('seed', 1);
%! coef = struct('A', randn(400, 2), 'B', 0.3 * randn(400, 1));
%! f = 1 ./ (1 + exp(-(coef.A * [0.5; -0.3] + coef.B)));
%! g = (rand(400, 1) < f) + (rand(400, 1) < f);
%! g(7) = NaN;
%! [x, se, info] = place_individual(g, coef);
%! assert(info.reason, 'gradient');
%! assert(info.iterations, 4);
%! assert(all(abs(x - [0.5; -0.3]) < 3 * se));
%!error <Unknown option> place_individual([0 1], struct('A', [1; 2], 'B', [0 0]), 'Sart', 1)

  [g, coef, opt] = parse_inputs(g, coef, varargin);
  nSnp = numel(g);
  d = size(coef.A, 2);
  two = strcmp(opt.parents, 'two');
  % A missing genotype: value 0 (valid) and pair weight 0 (adds nothing).
  miss = isnan(g);
  W = double(~miss');
  g(miss) = 0;
  P = struct('nSnp', nSnp, 'nDim', d, 'nPaternal', 1, 'nMaternal', 1, 'isSame', double(~two));
  if two
    n = 2 * d;
  else
    n = d;
  end
  y = opt.start(:);
  if two && numel(y) == d
    y = [y; y];
  end

  f = allele_cost(shaped(y, d, two), g, coef, W, P);
  costs = f;
  iterations = 0;
  fallbacks = 0;
  fallback_kinds = {};
  reason = '';
  while true
    [grad, H] = derivatives(y, d, two, g, coef, W, P);
    gnorm = norm2(grad);
    if gnorm <= opt.gradtol
      reason = 'gradient';
      break;
    end
    if iterations >= opt.maxiter
      reason = 'iterations';
      break;
    end
    [R, ok, kind] = cholesky(H);
    if ~ok
      % Not positive definite: shift until it is (Levenberg).
      fallbacks = fallbacks + 1;
      fallback_kinds{end + 1} = kind; %#ok<AGROW>
      s = max([1; abs(diag(H))]);
      mu = 1e-8 * s;
      while ~ok && mu < 1e300
        [R, ok] = cholesky(H + mu * eye(n));
        mu = mu * 10;
      end
      if ~ok
        R = eye(n) * sqrt(s);   % steepest descent, scaled
      end
    end
    step = -chol_solve(R, grad);
    slope0 = dot_in_order(grad, step);
    t = 1;
    accepted = false;
    flat = false;
    while t >= 2^-40
      yn = y + t * step;
      fn = allele_cost(shaped(yn, d, two), g, coef, W, P);
      % Near the optimum the predicted decrease falls below the rounding of
      % the cost itself: there a step that does not raise it will do, and
      % when the step raises it no shorter step can show a decrease.
      noise = -t * slope0 <= 1024 * eps * abs(f);
      if fn <= f && (fn <= f + 1e-4 * t * slope0 || noise)
        accepted = true;
        break;
      end
      if noise
        flat = true;
        break;
      end
      t = t / 2;
    end
    if ~accepted
      if flat
        reason = 'flat';
      else
        reason = 'no descent';
      end
      break;
    end
    moved = t * norm2(step);
    y = yn;
    f = fn;
    costs(end + 1) = f; %#ok<AGROW>
    iterations = iterations + 1;
    if moved <= opt.steptol * (1 + norm2(y))
      [grad, H] = derivatives(y, d, two, g, coef, W, P);
      gnorm = norm2(grad);
      reason = 'step';
      break;
    end
  end

  % Standard errors from the inverse Hessian at the final point.
  [R, ok, kind] = cholesky(H);
  if ok
    C = chol_solve(R, eye(n));
    C = (C + C') / 2;
    hess = 'positive definite';
    sev = sqrt(diag(C));
  else
    C = NaN(n);
    hess = kind;
    sev = NaN(n, 1);
  end
  x = shaped(y, d, two);
  se = shaped(sev, d, two);

  info = struct();
  info.converged = any(strcmp(reason, {'gradient', 'step', 'flat'}));
  info.reason = reason;
  info.message = describe(reason, iterations, gnorm, opt, fallbacks, fallback_kinds, hess);
  info.iterations = iterations;
  info.cost = f;
  info.costs = costs;
  info.gradient_norm = gnorm;
  info.hessian = hess;
  info.fallbacks = fallbacks;
  info.covariance = C;
end

function X = shaped(y, d, two)
  if two
    X = reshape(y, d, 2);
  else
    X = y;
  end
end

function [grad, H] = derivatives(y, d, two, g, coef, W, P)
  % allele_slope's gradient and Hessian over both slots; with one shared
  % location both slots read the one column, so its derivatives are the
  % sums over the slots, added in a fixed order.
  [gs, Hs] = allele_slope(shaped(y, d, two), g, coef, W, P);
  if two
    grad = gs;
    H = Hs;
    return;
  end
  grad = zeros(d, 1);
  H = zeros(d);
  for i = 1:d
    grad(i) = gs(i) + gs(d + i);
    for j = 1:d
      H(i, j) = ((Hs(i, j) + Hs(i, d + j)) + Hs(d + i, j)) + Hs(d + i, d + j);
    end
  end
end

function [R, ok, kind] = cholesky(H)
  % Upper R with R'*R = H, by the plain column order; ok false at the
  % first pivot that is not positive ('singular' when it is 0 to within
  % rounding, 'indefinite' when negative).
  n = size(H, 1);
  R = zeros(n);
  ok = true;
  kind = 'positive definite';
  tol = n * eps * max([1; abs(diag(H))]);
  for j = 1:n
    s = H(j, j);
    for k = 1:j - 1
      s = s - R(k, j) * R(k, j);
    end
    if ~(s > tol)
      ok = false;
      if s < -tol
        kind = 'indefinite';
      else
        kind = 'singular';
      end
      return;
    end
    R(j, j) = sqrt(s);
    for i = j + 1:n
      s = H(j, i);
      for k = 1:j - 1
        s = s - R(k, j) * R(k, i);
      end
      R(j, i) = s / R(j, j);
    end
  end
end

function X = chol_solve(R, B)
  % Solves R'*R*X = B column by column: forward, then back substitution.
  n = size(R, 1);
  X = zeros(size(B));
  for c = 1:size(B, 2)
    z = zeros(n, 1);
    for i = 1:n
      s = B(i, c);
      for k = 1:i - 1
        s = s - R(k, i) * z(k);
      end
      z(i) = s / R(i, i);
    end
    for i = n:-1:1
      s = z(i);
      for k = i + 1:n
        s = s - R(i, k) * X(k, c);
      end
      X(i, c) = s / R(i, i);
    end
  end
end

function s = dot_in_order(a, b)
  s = 0;
  for i = 1:numel(a)
    s = s + a(i) * b(i);
  end
end

function r = norm2(v)
  r = sqrt(dot_in_order(v, v));
end

function m = describe(reason, iterations, gnorm, opt, fallbacks, kinds, hess)
  switch reason
    case 'gradient'
      m = sprintf('converged: gradient norm %.3g <= %.3g after %d steps', gnorm, opt.gradtol, iterations);
    case 'step'
      m = sprintf('converged: step below %.3g (relative) after %d steps, gradient norm %.3g', ...
                  opt.steptol, iterations, gnorm);
    case 'flat'
      m = sprintf(['converged: the Newton step lowers the cost by less than its rounding ' ...
                   'after %d steps, gradient norm %.3g'], iterations, gnorm);
    case 'iterations'
      m = sprintf('stopped at the cap of %d steps, gradient norm %.3g', opt.maxiter, gnorm);
    otherwise
      m = sprintf('stopped after %d steps: no step lowers the cost, gradient norm %.3g', ...
                  iterations, gnorm);
  end
  if fallbacks > 0
    m = sprintf('%s; %d step(s) used H + mu*I because the Hessian was %s', m, fallbacks, ...
                strjoin(unique(kinds), ' or '));
  end
  if ~strcmp(hess, 'positive definite')
    m = sprintf('%s; the Hessian at the result is %s, so SE is NaN', m, hess);
  end
end

function [g, coef, opt] = parse_inputs(g, coef, args)
  if ~isnumeric(g) && ~islogical(g) || ~isreal(g) || ~isvector(g) && ~isempty(g)
    error('place_individual:badGenotypes', 'G must be a real numeric vector');
  end
  g = double(g(:));
  if ~isstruct(coef) || numel(coef) ~= 1 || ~isfield(coef, 'A') || ~isfield(coef, 'B')
    error('place_individual:badCoef', 'COEF must be a struct with fields A and B');
  end
  if size(coef.A, 1) ~= numel(g) || numel(coef.B) ~= numel(g)
    error('place_individual:shapeMismatch', ...
          'COEF.A must have one row per genotype and COEF.B one value per row');
  end
  d = size(coef.A, 2);
  opt = struct('parents', 'shared', 'start', [], 'maxiter', 50, 'gradtol', 1e-8, 'steptol', 1e-12);
  if mod(numel(args), 2) ~= 0
    error('place_individual:badOption', 'Options come as name/value pairs');
  end
  for k = 1:2:numel(args)
    name = args{k};
    value = args{k + 1};
    if ~ischar(name)
      error('place_individual:badOption', 'Options come as name/value pairs');
    end
    switch lower(name)
      case 'parents'
        if ~ischar(value) || ~any(strcmpi(value, {'shared', 'two'}))
          error('place_individual:badOption', '''Parents'' must be ''shared'' or ''two''');
        end
        opt.parents = lower(value);
      case 'start'
        opt.start = value;
      case {'maxiter', 'gradtol', 'steptol'}
        if ~isnumeric(value) || ~isscalar(value) || ~isreal(value) || isnan(value) || value < 0
          error('place_individual:badOption', ...
                '''MaxIter'', ''GradTol'' and ''StepTol'' must be non-negative numbers');
        end
        opt.(lower(name)) = double(value);
      otherwise
        error('place_individual:badOption', 'Unknown option');
    end
  end
  cols = 1 + strcmp(opt.parents, 'two');
  if isempty(opt.start)
    opt.start = zeros(d, cols);
  end
  s = opt.start;
  if ~isnumeric(s) || ~isreal(s) || size(s, 1) ~= d || ~(size(s, 2) == 1 || size(s, 2) == cols) ...
     || ndims(s) > 2 || any(~isfinite(s(:)))
    error('place_individual:badStart', '''Start'' must be nDim x 1 or nDim x 2 (two parents)');
  end
  opt.start = double(s);
end
