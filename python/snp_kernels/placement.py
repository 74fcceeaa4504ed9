"""Placing individuals on the map: Newton runs over allele_cost/allele_slope.

``place_individual`` finds the maximum-likelihood location of one
individual from its genotypes; ``place_individuals`` does it for every row
of a genotype matrix, serially or across Dask workers, with the same bits.
The arithmetic is that of the Octave/MATLAB ``place_individual.m``, step
for step, so both give the same bits.
"""
import math
import os
import tempfile
from dataclasses import dataclass, field
from typing import List, NamedTuple, Optional

import numpy as np

from . import _kernels
from .errors import ArgumentError

__all__ = ["place_individual", "place_individuals", "Placement", "PlacementInfo"]

_EPS = float(np.finfo(float).eps)


@dataclass
class PlacementInfo:
    """Why and where a placement run stopped.

    converged      True when the gradient, step or flatness test stopped it
    reason         'gradient', 'step', 'flat', 'iterations' or 'no descent'
    message        a sentence saying why, and which fallbacks were taken
    iterations     accepted Newton steps
    cost           the cost (allele_cost) at the result
    costs          the cost at the start and after each step; never increasing
    gradient_norm  2-norm of the gradient at the result
    hessian        'positive definite', 'singular' or 'indefinite' at the result
    fallbacks      steps taken with a shifted Hessian H + mu*I
    covariance     inverse Hessian at the result (NaN where not positive definite)
    """
    converged: bool
    reason: str
    message: str
    iterations: int
    cost: float
    costs: np.ndarray
    gradient_norm: float
    hessian: str
    fallbacks: int
    covariance: np.ndarray = field(repr=False)


class Placement(NamedTuple):
    """The result of place_individual: location, standard errors, info."""
    x: np.ndarray
    se: np.ndarray
    info: PlacementInfo


def _fail(message, reason, where="place_individual"):
    raise ArgumentError(message, f"{where}:{reason}")


def _as_coef(coef, n_snp):
    try:
        A = np.asarray(coef["A"], dtype=float)
        B = np.asarray(coef["B"], dtype=float).reshape(-1)
    except (TypeError, KeyError, IndexError, ValueError):
        _fail("COEF must be a struct with fields A and B", "badCoef")
    if A.ndim == 1:
        A = A.reshape(-1, 1)
    if A.ndim != 2 or A.shape[0] != n_snp or B.size != n_snp:
        _fail("COEF.A must have one row per genotype and COEF.B one value per row", "shapeMismatch")
    return {"A": np.asfortranarray(A), "B": B}


def _check_number(value, name):
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)) \
            or math.isnan(value) or value < 0:
        _fail("'MaxIter', 'GradTol' and 'StepTol' must be non-negative numbers", "badOption")
    return float(value)


def _start_vector(start, d, two):
    if start is None:
        return np.zeros(2 * d if two else d)
    s = np.asarray(start, dtype=float)
    if s.ndim == 1 and s.size == d:
        y = s.copy()
        return np.concatenate([y, y]) if two else y
    if two and s.shape == (2, d):
        return s.reshape(-1).copy()
    _fail("'Start' must be nDim x 1 or nDim x 2 (two parents)", "badStart")


def _shaped(y, d, two):
    """The coordinate matrix the kernels read: one column, or [paternal maternal]."""
    if two:
        return np.asfortranarray(y.reshape(2, d).T)
    return y.reshape(d, 1).copy(order="F")


def _derivatives(y, d, two, g, coef, W, P):
    gs, Hs = _kernels.allele_slope(_shaped(y, d, two), g, coef, W, P, nargout=2)
    gs = gs.reshape(-1)
    if two:
        return gs.copy(), np.array(Hs, dtype=float)
    grad = np.zeros(d)
    H = np.zeros((d, d))
    for i in range(d):
        grad[i] = gs[i] + gs[d + i]
        for j in range(d):
            H[i, j] = ((Hs[i, j] + Hs[i, d + j]) + Hs[d + i, j]) + Hs[d + i, d + j]
    return grad, H


def _cost(y, d, two, g, coef, W, P):
    return float(np.asarray(_kernels.allele_cost(_shaped(y, d, two), g, coef, W, P)).reshape(-1)[0])


def _cholesky(H):
    n = H.shape[0]
    R = np.zeros((n, n))
    tol = n * _EPS * max([1.0] + [abs(H[i, i]) for i in range(n)])
    for j in range(n):
        s = H[j, j]
        for k in range(j):
            s = s - R[k, j] * R[k, j]
        if not s > tol:
            return R, False, ("indefinite" if s < -tol else "singular")
        R[j, j] = math.sqrt(s)
        for i in range(j + 1, n):
            s = H[j, i]
            for k in range(j):
                s = s - R[k, j] * R[k, i]
            R[j, i] = s / R[j, j]
    return R, True, "positive definite"


def _chol_solve(R, B):
    n = R.shape[0]
    B = np.asarray(B, dtype=float).reshape(n, -1)
    X = np.zeros(B.shape)
    for c in range(B.shape[1]):
        z = np.zeros(n)
        for i in range(n):
            s = B[i, c]
            for k in range(i):
                s = s - R[k, i] * z[k]
            z[i] = s / R[i, i]
        for i in range(n - 1, -1, -1):
            s = z[i]
            for k in range(i + 1, n):
                s = s - R[i, k] * X[k, c]
            X[i, c] = s / R[i, i]
    return X


def _dot(a, b):
    s = 0.0
    for i in range(len(a)):
        s = s + a[i] * b[i]
    return s


def _norm2(v):
    return math.sqrt(_dot(v, v))


def _describe(reason, iterations, gnorm, opt, fallbacks, kinds, hess):
    # The same sentences as place_individual.m (its %.3g is Python's .3g).
    if reason == "gradient":
        m = f"converged: gradient norm {gnorm:.3g} <= {opt['grad_tol']:.3g} after {iterations} steps"
    elif reason == "step":
        m = (f"converged: step below {opt['step_tol']:.3g} (relative) after {iterations} steps, "
             f"gradient norm {gnorm:.3g}")
    elif reason == "flat":
        m = (f"converged: the Newton step lowers the cost by less than its rounding after "
             f"{iterations} steps, gradient norm {gnorm:.3g}")
    elif reason == "iterations":
        m = f"stopped at the cap of {opt['max_iter']:d} steps, gradient norm {gnorm:.3g}"
    else:
        m = f"stopped after {iterations} steps: no step lowers the cost, gradient norm {gnorm:.3g}"
    if fallbacks > 0:
        m += (f"; {fallbacks} step(s) used H + mu*I because the Hessian was "
              + " or ".join(sorted(set(kinds))))
    if hess != "positive definite":
        m += f"; the Hessian at the result is {hess}, so SE is NaN"
    return m


def place_individual(g, coef, *, parents="shared", start=None, max_iter=50, grad_tol=1e-8,
                     step_tol=1e-12):
    """Maximum-likelihood location of one individual from its genotypes.

    Newton steps on allele_cost/allele_slope with a backtracking line search
    that never takes a step raising the cost; the Octave/MATLAB
    ``place_individual`` in NumPy form, with the same bits.

    g        genotypes, one per SNP (0, 1, 2; NaN where missing: left out
             through a zero pair weight)
    coef     dict with A (nSnp x nDim) and B (nSnp)
    parents  'shared' (one location for both parents, the default) or 'two'
    start    start location: shape (nDim,), or (2, nDim) for two parents
             (an (nDim,) start serves both); default zeros
    max_iter, grad_tol, step_tol   the step cap and the stop tests

    Returns ``Placement(x, se, info)``: x of shape (nDim,) (shared) or
    (2, nDim) (rows paternal, maternal; Octave's nDim x 2 transposed), se
    the standard errors (square roots of the diagonal of the inverse
    Hessian; NaN where it is not positive definite), info a PlacementInfo.

    >>> import numpy as np, snp_kernels as sk
    >>> rng = np.random.default_rng(1)
    >>> coef = dict(A=rng.standard_normal((400, 2)), B=0.3 * rng.standard_normal(400))
    >>> f = 1 / (1 + np.exp(-(coef["A"] @ [0.5, -0.3] + coef["B"])))
    >>> g = (rng.random(400) < f) + (rng.random(400) < f).astype(float)
    >>> x, se, info = sk.place_individual(g, coef)
    >>> info.converged, bool(np.all(np.abs(x - [0.5, -0.3]) < 3 * se))
    (True, True)
    """
    gv = np.asarray(g)
    if gv.dtype == object or not (np.issubdtype(gv.dtype, np.number) or gv.dtype == bool) \
            or np.iscomplexobj(gv) or (gv.ndim > 1 and sum(s > 1 for s in gv.shape) > 1):
        _fail("G must be a real numeric vector", "badGenotypes")
    gv = gv.astype(float).reshape(-1)
    n_snp = gv.size
    coef = _as_coef(coef, n_snp)
    d = coef["A"].shape[1]
    if parents not in ("shared", "two"):
        _fail("'Parents' must be 'shared' or 'two'", "badOption")
    opt = {"max_iter": _check_number(max_iter, "max_iter"), "grad_tol": _check_number(grad_tol, "grad_tol"),
           "step_tol": _check_number(step_tol, "step_tol")}
    if opt["max_iter"] == int(opt["max_iter"]):
        opt["max_iter"] = int(opt["max_iter"])
    two = parents == "two"
    miss = np.isnan(gv)
    W = (~miss).astype(float).reshape(1, -1)
    gv = np.where(miss, 0.0, gv)
    P = dict(nSnp=n_snp, nDim=d, nPaternal=1, nMaternal=1, isSame=0.0 if two else 1.0)
    n = 2 * d if two else d
    y = _start_vector(start, d, two)
    if not np.all(np.isfinite(y)):
        _fail("'Start' must be nDim x 1 or nDim x 2 (two parents)", "badStart")

    f = _cost(y, d, two, gv, coef, W, P)
    costs = [f]
    iterations = 0
    fallbacks = 0
    kinds = []
    while True:
        grad, H = _derivatives(y, d, two, gv, coef, W, P)
        gnorm = _norm2(grad)
        if gnorm <= opt["grad_tol"]:
            reason = "gradient"
            break
        if iterations >= opt["max_iter"]:
            reason = "iterations"
            break
        R, ok, kind = _cholesky(H)
        if not ok:
            fallbacks += 1
            kinds.append(kind)
            s = max([1.0] + [abs(H[i, i]) for i in range(n)])
            mu = 1e-8 * s
            while not ok and mu < 1e300:
                R, ok, _ = _cholesky(H + mu * np.eye(n))
                mu = mu * 10
            if not ok:
                R = np.eye(n) * math.sqrt(s)
        step = -_chol_solve(R, grad).reshape(-1)
        slope0 = _dot(grad, step)
        t = 1.0
        accepted = False
        flat = False
        while t >= 2.0 ** -40:
            yn = y + t * step
            fn = _cost(yn, d, two, gv, coef, W, P)
            noise = -t * slope0 <= 1024 * _EPS * abs(f)
            if fn <= f and (fn <= f + 1e-4 * t * slope0 or noise):
                accepted = True
                break
            if noise:
                flat = True
                break
            t = t / 2
        if not accepted:
            reason = "flat" if flat else "no descent"
            break
        moved = t * _norm2(step)
        y = yn
        f = fn
        costs.append(f)
        iterations += 1
        if moved <= opt["step_tol"] * (1 + _norm2(y)):
            grad, H = _derivatives(y, d, two, gv, coef, W, P)
            gnorm = _norm2(grad)
            reason = "step"
            break

    R, ok, kind = _cholesky(H)
    if ok:
        C = _chol_solve(R, np.eye(n))
        C = (C + C.T) / 2
        hess = "positive definite"
        sev = np.sqrt(np.diag(C))
    else:
        C = np.full((n, n), np.nan)
        hess = kind
        sev = np.full(n, np.nan)
    x = y.reshape(2, d) if two else y.copy()
    se = sev.reshape(2, d) if two else sev.copy()
    info = PlacementInfo(
        converged=reason in ("gradient", "step", "flat"), reason=reason,
        message=_describe(reason, iterations, gnorm, opt, fallbacks, kinds, hess),
        iterations=iterations, cost=f, costs=np.array(costs), gradient_norm=gnorm,
        hessian=hess, fallbacks=fallbacks, covariance=C)
    return Placement(x, se, info)


def _place_rows(G, coef, rows, options, starts):
    # One kernel thread per worker process: the workers already fill the
    # machine, and the results are the same for any count.
    os.environ["SNP_THREADS"] = "1"
    return [place_individual(G[i], coef, start=None if starts is None else starts[i], **options)
            for i in rows]


def place_individuals(G, coef, *, parents="shared", start=None, max_iter=50, grad_tol=1e-8,
                      step_tol=1e-12, client=None, workers=None, chunks=None):
    """place_individual for every row of G (one individual per row).

    Serial by default. With ``client`` (a dask.distributed Client) the rows
    go to its workers in ``chunks`` tasks (default 4 per worker); with
    ``workers=n`` (n > 1) a local Dask cluster of n single-threaded worker
    processes is started for the call, listening on 127.0.0.1 only, its
    worker space in a temporary folder removed afterwards. Every location
    has the bits of the serial run.

    start: one start for all (as for place_individual), or one per row:
    shape (nInd, nDim), or (nInd, 2, nDim) for two parents.

    Returns ``(X, SE, infos)``: X and SE of shape (nInd, nDim), or
    (nInd, 2, nDim) for two parents; infos a list of PlacementInfo.
    """
    Gm = np.asarray(G)
    if Gm.dtype == object or not (np.issubdtype(Gm.dtype, np.number) or Gm.dtype == bool) \
            or np.iscomplexobj(Gm) or Gm.ndim > 2:
        _fail("G must be a real numeric matrix, one individual per row", "badGenotypes",
              "place_individuals")
    Gm = np.atleast_2d(Gm.astype(float))
    n_ind = Gm.shape[0]
    if workers is not None and (isinstance(workers, bool) or not isinstance(workers, (int, np.integer))
                                or workers < 1):
        _fail("'Workers' must be a positive whole number", "badOption", "place_individuals")
    coef = _as_coef(coef, Gm.shape[1])
    d = coef["A"].shape[1]
    starts = None
    if start is not None:
        s = np.asarray(start, dtype=float)
        per_row = (n_ind, 2, d) if parents == "two" else (n_ind, d)
        if s.shape == per_row and not (parents != "two" and s.shape == (d,)):
            starts = list(s)
        elif s.ndim == 1 and s.size == d or parents == "two" and s.shape == (2, d):
            starts = [s] * n_ind
        else:
            _fail("'Start' must be nDim x 1, nDim x 2, nDim x nInd or nDim x 2 x nInd", "badStart",
                  "place_individuals")
    options = dict(parents=parents, max_iter=max_iter, grad_tol=grad_tol, step_tol=step_tol)

    if client is None and (workers is None or workers == 1 or n_ind < 2):
        results = _place_rows(Gm, coef, range(n_ind), options, starts)
    elif client is not None:
        results = _on_dask(client, Gm, coef, options, starts, chunks)
    else:
        from dask.distributed import Client, LocalCluster
        with tempfile.TemporaryDirectory() as space:
            with LocalCluster(n_workers=int(workers), threads_per_worker=1, processes=True,
                              host="127.0.0.1",
                              scheduler_kwargs=dict(dashboard=False, dashboard_address="127.0.0.1:0"),
                              worker_dashboard_address="127.0.0.1:0",
                              local_directory=os.path.join(space, "workers")) as cluster, \
                    Client(cluster) as local:
                results = _on_dask(local, Gm, coef, options, starts, chunks)

    shape = (n_ind, 2, d) if parents == "two" else (n_ind, d)
    X = np.zeros(shape)
    SE = np.zeros(shape)
    for i, r in enumerate(results):
        X[i] = r.x
        SE[i] = r.se
    return X, SE, [r.info for r in results]


def _on_dask(client, G, coef, options, starts, chunks):
    n_ind = G.shape[0]
    if chunks is None:
        n_workers = max(1, len(client.scheduler_info().get("workers", {})))
        chunks = 4 * n_workers
    edges = np.linspace(0, n_ind, min(int(chunks), n_ind) + 1).astype(int)
    futures = [client.submit(_place_rows, G, coef, range(a, b), options, starts, pure=False)
               for a, b in zip(edges[:-1], edges[1:]) if b > a]
    out: List[Placement] = []
    for part in client.gather(futures):
        out.extend(part)
    return out
