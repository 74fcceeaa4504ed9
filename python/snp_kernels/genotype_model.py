"""The logistic genotype likelihood: its value, exact gradient and Hessian."""
from __future__ import annotations

from typing import NamedTuple, Union

import numpy as np
import numpy.typing as npt

from . import _kernels
from ._calls import LIMIT, as_array, raised_as_kind, refusal, top_level

__all__ = ["allele_cost", "allele_slope", "Slope"]


class Slope(NamedTuple):
    """The gradient (N,) and Hessian (N, N) of allele_cost."""
    gradient: np.ndarray
    hessian: np.ndarray


def _infeasible(kernel, detail):
    # A call the module refuses as not feasible (isSame with unequal counts).
    P = dict(nSnp=0, nDim=0, nPaternal=1, nMaternal=2, isSame=1)
    return refusal(lambda: kernel([], [], dict(A=[], B=[]), [], P), detail=detail)


def _octave_args(kernel, X, G, A, B, W, same):
    """The inputs in the module's form: X as nDim x nCols (the same
    elements), W as (nPaternal*nMaternal) x nSnp, the counts from the shapes."""
    A, W = as_array(A), as_array(W)
    if A.ndim != 2:
        raise _infeasible(kernel, f"A must be nSnp x nDim, not of shape {A.shape}")
    if W.ndim != 3:
        raise _infeasible(kernel, f"W must be nSnp x nPaternal x nMaternal, not of shape {W.shape}")
    X = as_array(X)
    for name, a in (("X", X), ("W", W)):
        if a.size >= LIMIT:
            raise _infeasible(kernel, f"{name} has 2^31 or more elements")
    n_snp, n_pat, n_mat = W.shape
    # W[i, j, k] is the module's W(j + k*nPaternal, i).
    W2 = np.asarray(W).transpose(1, 2, 0).reshape(n_pat * n_mat, n_snp, order="F")
    P = dict(nSnp=n_snp, nDim=A.shape[1], nPaternal=n_pat, nMaternal=n_mat, isSame=int(bool(same)))
    return np.ravel(X, order="C"), G, dict(A=A, B=B), W2, P


@top_level("allele_cost")
def allele_cost(X: npt.ArrayLike, G: npt.ArrayLike, A: npt.ArrayLike, B: npt.ArrayLike,
                W: npt.ArrayLike, *, same: bool = False) -> float:
    """Weighted negative log-likelihood of genotypes G at candidate locations X.

    At SNP i the modelled allele has frequency 1/(1 + exp(-q)) with
    q = A[i] @ x + B[i] at a candidate location x; a genotype (0, 1 or 2
    copies, truncated toward zero) takes one copy from a paternal and one
    from a maternal candidate, each pair weighted per SNP.

      X   (nCols, nDim): one row per candidate, the nPaternal paternal ones
          first, then the nMaternal maternal ones; with same=True the
          maternal candidates are the paternal ones and X has nPaternal
          rows. Any array of these nCols*nDim values in this order serves
          (a flat vector for one candidate).
      G   (nSnp,) genotypes.
      A   (nSnp, nDim) slopes, B (nSnp,) intercepts.
      W   (nSnp, nPaternal, nMaternal): W[i, j, k] weighs paternal j with
          maternal k at SNP i. The counts come from this shape.

    Octave's form takes X as nDim x nCols (its transpose), W as
    (nPaternal*nMaternal) x nSnp and the counts in a Param struct.

    >>> allele_cost([0, 0], [0], [[1]], [0], np.ones((1, 1, 1)))    # 2*log(2)
    1.3862943611198906
    """
    args = _octave_args(_kernels.allele_cost, X, G, A, B, W, same)
    with raised_as_kind():
        return float(_kernels.allele_cost(*args)[0, 0])


@top_level("allele_slope")
def allele_slope(X: npt.ArrayLike, G: npt.ArrayLike, A: npt.ArrayLike, B: npt.ArrayLike,
                 W: npt.ArrayLike, *, same: bool = False,
                 hessian: bool = True) -> Union[Slope, np.ndarray]:
    """Exact gradient and dense Hessian of allele_cost over the candidates'
    coordinates: Slope(gradient, hessian), or the gradient alone with
    hessian=False (the Hessian is then not formed).

    The inputs are those of allele_cost. The gradient has
    N = (nPaternal + nMaternal)*nDim entries, slot by slot in the order of
    X's rows: gradient.reshape(-1, nDim)[c] belongs to candidate row c (with
    same=True the maternal candidates keep slots of their own after the
    paternal ones). Octave's form returns the gradient as an N x 1 matrix.

    >>> g, H = allele_slope([0, 0], [2], [[1]], [0], np.ones((1, 1, 1)))
    >>> g, H
    (array([-0.5, -0.5]), array([[0.25, 0.  ],
           [0.  , 0.25]]))

    A Newton step over candidates X of shape (nCols, nDim), same=False:
    X = X - np.linalg.solve(H, g).reshape(X.shape).
    """
    args = _octave_args(_kernels.allele_slope, X, G, A, B, W, same)
    with raised_as_kind():
        out = _kernels.allele_slope(*args, nargout=2 if hessian else 1)
    if not hessian:
        return out[:, 0]
    return Slope(out[0][:, 0], out[1])
