"""The standard discrete HMM (MATLAB's hmmviterbi/hmmdecode model) on the kernels.

``hmm_path`` (Viterbi) and ``hmm_posterior`` (forward-backward) take a
transition matrix, an emission matrix and a symbol sequence and run
hmm_decode / hmm_smooth in the log domain, so any length gives a finite
log-probability. The chain is in state 0 before the first symbol (MATLAB's
"state 1", here 0-based), so the first state is drawn from trans[0], unless
``start`` gives the first state's distribution. States and symbols are
0-based; ``symbols`` names the symbols instead.
"""
import math
from typing import NamedTuple

import numpy as np

from . import _kernels
from .errors import ArgumentError

__all__ = ["hmm_path", "hmm_posterior", "hmm_standard_inputs", "HmmPath", "HmmPosterior"]


class HmmPath(NamedTuple):
    path: np.ndarray   # (L,) int64, 0-based states
    logp: float        # log P(path, seq)


class HmmPosterior(NamedTuple):
    post: np.ndarray   # (N, L): post[i, t] = P(state i at t | seq)
    logp: float        # log P(seq)


def _fail(message, reason):
    raise ArgumentError(message, f"hmm_standard_inputs:{reason}")


def _probabilities(a):
    a = np.asarray(a)
    if a.dtype == object or np.iscomplexobj(a) or not (np.issubdtype(a.dtype, np.number)
                                                         or a.dtype == bool):
        return None
    a = a.astype(float)
    if not np.all((a >= 0) & (a <= 1)):
        return None
    return a


def _log(a):
    # The C library's log element by element: the bits Octave's log gives.
    return np.array([math.log(v) if v > 0 else -math.inf for v in a.reshape(-1, order="F")]
                    ).reshape(a.shape, order="F")


def _symbol_numbers(seq, symbols, m):
    if symbols is None:
        s = np.asarray(seq)
        if s.dtype == object or not (np.issubdtype(s.dtype, np.number) or s.dtype == bool) \
                or np.iscomplexobj(s) or s.ndim > 1:
            _fail("SEQ must hold symbol numbers 0 to emis.shape[1] - 1", "badSymbol")
        s = s.astype(float)
        if np.any(s != np.floor(s)) or np.any((s < 0) | (s >= m)):
            _fail("SEQ must hold symbol numbers 0 to emis.shape[1] - 1", "badSymbol")
        return s.astype(np.int64)
    names = list(symbols)
    if len(names) != m:
        _fail("'Symbols' must name one symbol per column of EMIS", "badSymbols")
    where = {}
    for k, name in enumerate(names):
        where.setdefault(name, k)
    if isinstance(seq, str) and all(isinstance(n, str) and len(n) == 1 for n in names):
        seq = list(seq)
    try:
        return np.array([where[v] for v in seq], dtype=np.int64)
    except (KeyError, TypeError):
        _fail("SEQ holds a symbol that is not in 'Symbols'", "badSymbol")


def hmm_standard_inputs(seq, trans, emis, *, start=None, symbols=None):
    """The log-mode inputs (Em, St, Ev, n, T) of hmm_decode/hmm_smooth for a standard HMM.

    Em = log(emis[:, seq]) with the first column also carrying log(start)
    (default trans[0]) in place of the kernels' uniform start; St =
    [-log(trans), 0] and Ev = [-1, 0] per step, so each step scores
    log trans[a, b] exactly. Octave's hmm_standard_inputs, 0-based.
    """
    tr = _probabilities(trans)
    if tr is None or tr.ndim != 2 or tr.shape[0] != tr.shape[1]:
        _fail("TRANS must be a square real matrix of probabilities", "badTrans")
    n = tr.shape[0]
    em = _probabilities(emis)
    if em is None or em.ndim != 2 or em.shape[0] != n:
        _fail("EMIS must be a real matrix of probabilities with one row per state", "badEmis")
    y = _symbol_numbers(seq, symbols, em.shape[1])
    T = y.size
    if start is None:
        p0 = tr[0].copy() if n > 0 else np.zeros(0)
    else:
        p0 = _probabilities(start)
        if p0 is None or p0.size != n or sum(s > 1 for s in p0.shape) > 1:
            _fail("'Start' must be a vector of N probabilities", "badStart")
        p0 = p0.reshape(-1)
    EM = np.asfortranarray(_log(em[:, y]))
    if T > 0:
        EM[:, 0] = (EM[:, 0] + _log(p0)) - math.log(1.0 / n)
    ST = np.asfortranarray(np.hstack([-_log(tr), np.zeros((n, n))]))
    EV = np.asfortranarray(np.column_stack([-np.ones(max(T - 1, 0)), np.zeros(max(T - 1, 0))]))
    return EM, ST, EV, n, T


def hmm_path(seq, trans, emis, *, start=None, symbols=None):
    """Most probable state path of a standard discrete HMM (MATLAB's hmmviterbi).

    Returns ``HmmPath(path, logp)``: path the 0-based states (int64, one per
    symbol), logp the log of the joint probability of path and seq (-inf
    when no path is possible). Ties go to the lowest state.

    >>> import snp_kernels as sk
    >>> sk.hmm_path([0, 1, 1, 1], [[0.9, 0.1], [0.2, 0.8]], [[0.7, 0.3], [0.1, 0.9]]).path
    array([0, 1, 1, 1])
    """
    EM, ST, EV, n, T = hmm_standard_inputs(seq, trans, emis, start=start, symbols=symbols)
    if T == 0:
        return HmmPath(np.zeros(0, dtype=np.int64), 0.0)
    path, score = _kernels.hmm_decode(EM, ST, EV, n, T, 1, nargout=2)
    score = float(np.asarray(score).reshape(-1)[0])
    if score <= -np.finfo(float).max:   # the kernels' floor: no possible path
        score = -math.inf
    return HmmPath(np.asarray(path).reshape(-1).astype(np.int64), score)


def hmm_posterior(seq, trans, emis, *, start=None, symbols=None):
    """Posterior state probabilities of a standard discrete HMM (MATLAB's hmmdecode).

    Returns ``HmmPosterior(post, logp)``: post (N, L) with post[i, t] =
    P(state i at t | seq), logp = log P(seq). When no path is possible,
    logp is -inf and post NaN.
    """
    EM, ST, EV, n, T = hmm_standard_inputs(seq, trans, emis, start=start, symbols=symbols)
    if T == 0:
        return HmmPosterior(np.zeros((n, 0)), 0.0)
    post, logz = _kernels.hmm_smooth(EM, ST, EV, n, T, 1, nargout=2)
    logz = float(np.asarray(logz).reshape(-1)[0])
    post = np.array(post, dtype=float)
    if logz <= -np.finfo(float).max:
        logz = -math.inf
        post[:] = np.nan
    return HmmPosterior(post, logz)
