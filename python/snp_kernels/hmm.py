"""Log-domain forward-backward and Viterbi over one hidden Markov model."""
from __future__ import annotations

from typing import NamedTuple, Union

import numpy as np
import numpy.typing as npt

from . import _kernels
from ._calls import LIMIT, as_array, module_error, raised_as_kind, refusal, top_level

__all__ = ["hmm_smooth", "hmm_decode", "Smoothed", "SmoothedTables", "Decoded"]


class Smoothed(NamedTuple):
    """posterior (T, n): P(state at t | all data); log_likelihood: log P(data)."""
    posterior: np.ndarray
    log_likelihood: float


class SmoothedTables(NamedTuple):
    """Smoothed with the forward and backward log tables alpha, beta (T, n)."""
    posterior: np.ndarray
    log_likelihood: float
    alpha: np.ndarray
    beta: np.ndarray


class Decoded(NamedTuple):
    """path (T,): the most probable states (0-based ints); score: its log score."""
    path: np.ndarray
    score: float


def _mismatch(kernel, detail):
    # Em of 2 rows where n says 1: the module's dimension mismatch.
    return refusal(lambda: kernel(np.zeros((2, 1)), np.zeros((1, 2)), np.zeros((0, 2)), 1, 1),
                   detail=detail)


def _octave_args(kernel, Em, St, Ev, log_domain):
    """The module's inputs: Em as n x T (its transpose, read in place when Em
    is C-ordered float64), St as the n x (K*n) blocks side by side, n and T
    from Em's shape."""
    Em, St = as_array(Em), as_array(St)
    if Em.ndim != 2:
        raise _mismatch(kernel, f"Em must be T x n, not of shape {Em.shape}")
    T, n = Em.shape
    if Em.size >= LIMIT or T >= LIMIT or n >= LIMIT:
        raise module_error(kernel.__name__, "tooLarge",
                           detail="Em has 2^31 or more elements, rows or columns")
    if St.ndim != 3 or St.shape[1:] != (n, n):
        raise _mismatch(kernel, f"St must be K x n x n with n = {n}, not of shape {St.shape}")
    if St.size >= LIMIT:
        raise _mismatch(kernel, "St has 2^31 or more elements")
    # St[k, a, b] is the module's St(a, k*n + b).
    St2 = St.transpose(1, 0, 2).reshape(n, St.shape[0] * n)
    return Em.T, St2, Ev, n, T, int(bool(log_domain))


@top_level("hmm_smooth")
def hmm_smooth(Em: npt.ArrayLike, St: npt.ArrayLike, Ev: npt.ArrayLike, *,
               log_domain: bool = False,
               tables: bool = False) -> Union[Smoothed, SmoothedTables]:
    """Forward-backward posteriors of an HMM of n states over T positions.

      Em  (T, n): Em[t, i] the probability of the data at position t in
          state i (its log with log_domain=True).
      St  (K, n, n), K = 2 or 4: St[k, a, b] the weight with which event
          kind k enters the step from state a to state b (never logged).
      Ev  (T-1, K): Ev[t, k] the probability of event kind k on the step
          from position t to t+1 (its log with log_domain=True).

    The first state is uniform; the step from a to b scores
    sum_k St[k, a, b] * log(Ev[t, k]) over the kinds with St[k, a, b] > 0.
    Returns Smoothed(posterior, log_likelihood), with tables=True
    SmoothedTables(posterior, log_likelihood, alpha, beta). Where no path
    is possible the log-likelihood is -1.7976931348623157e308.

    Octave's form takes Em as n x T, St as n x (K*n) and returns n x T
    tables: here every table has one row per position.

    >>> Em = np.array([[.9, .1], [.2, .8], [.8, .2]])
    >>> St = np.array([np.eye(2), 1 - np.eye(2)])    # kind 0 stays, kind 1 switches
    >>> Ev = np.array([[.9, .1], [.9, .1]])
    >>> post, logZ = hmm_smooth(Em, St, Ev)
    >>> post.round(4), round(logZ, 4)
    (array([[0.8728, 0.1272],
           [0.7642, 0.2358],
           [0.8161, 0.1839]]), -2.5333)
    """
    args = _octave_args(_kernels.hmm_smooth, Em, St, Ev, log_domain)
    with raised_as_kind():
        out = _kernels.hmm_smooth(*args, nargout=4 if tables else 2)
    logZ = float(out[1][0, 0])
    if not tables:
        return Smoothed(out[0].T, logZ)
    return SmoothedTables(out[0].T, logZ, out[2].T, out[3].T)


@top_level("hmm_decode")
def hmm_decode(Em: npt.ArrayLike, St: npt.ArrayLike, Ev: npt.ArrayLike, *,
               log_domain: bool = False) -> Decoded:
    """The most probable state path (Viterbi) of the model of hmm_smooth:
    Decoded(path, score), path a (T,) integer array of 0-based states (ties
    go to the lowest state; with no states at all every entry is -1), score
    its log score as a float.

    Octave's form returns the path as a 1 x T double matrix (also 0-based).

    >>> Em = np.array([[.9, .1], [.2, .8], [.8, .2]])   # the model of hmm_smooth
    >>> St = np.array([np.eye(2), 1 - np.eye(2)])
    >>> Ev = np.array([[.9, .1], [.9, .1]])
    >>> path, score = hmm_decode(Em, St, Ev)
    >>> path, round(score, 4)
    (array([0, 0, 0]), -2.8418)
    """
    args = _octave_args(_kernels.hmm_decode, Em, St, Ev, log_domain)
    with raised_as_kind():
        path, score = _kernels.hmm_decode(*args, nargout=2)
    p = path[0]
    states = np.where(np.isnan(p), -1, p).astype(np.intp)
    return Decoded(states, float(score[0, 0]))


