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
from ._kernels import (allele_cost, allele_slope, bits_slice, hmm_decode, hmm_smooth,
                       lse_combine, text_dump, text_size, text_slice, text_to_bits)

__all__ = [
    "allele_cost", "allele_slope", "hmm_smooth", "hmm_decode", "lse_combine",
    "text_slice", "text_to_bits", "text_size", "bits_slice", "text_dump",
    "SnpKernelsError", "ArgumentError", "FileError", "OutOfMemory", "Interrupted",
    "SnpKernelsWarning",
]
