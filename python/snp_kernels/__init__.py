"""snp_kernels: the exact SNP genotype kernels for Python.

The same kernels as the Octave/MATLAB modules, with the same inputs in
NumPy form and the same results to the bit:

  allele_cost, allele_slope   genotype likelihood, gradient, Hessian
  hmm_smooth, hmm_decode      log-domain forward-backward, Viterbi
  lse_combine                 log-sum-exp
  text_slice, text_to_bits, bits_slice, text_dump   matrix files
  text_size                   rows and columns of a text matrix file

help(snp_kernels.<name>) gives each call's forms, errors and an example.
"""

from .errors import (ArgumentError, FileError, Interrupted, OutOfMemory, SnpKernelsError,
                     SnpKernelsWarning)
from . import _kernels

# One call per module of the registry, in its order.
for _name in _kernels.CALLS:
    globals()[_name] = getattr(_kernels, _name)
del _name

__all__ = [*_kernels.CALLS,
           "SnpKernelsError", "ArgumentError", "FileError", "OutOfMemory", "Interrupted",
           "SnpKernelsWarning"]
