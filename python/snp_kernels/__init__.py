"""snp_kernels: the exact SNP genotype kernels for Python.

The same kernels as the Octave/MATLAB modules, with the same inputs in
NumPy form and the same results to the bit:

  allele_cost, allele_slope   genotype likelihood, gradient, Hessian
  hmm_smooth, hmm_decode      log-domain forward-backward, Viterbi
  lse_combine                 log-sum-exp
  text_slice, text_to_bits, bits_slice, text_dump   matrix files
  text_size                   rows and columns of a text matrix file
  bed_info, bed_slice, vcf_slice   genotype files (PLINK .bed, VCF/BCF)
  place_individual(s)         Newton placement on the map, serial or on Dask
  hmm_path, hmm_posterior     the standard discrete HMM (hmmviterbi/hmmdecode)

help(snp_kernels.<name>) gives each call's forms, errors and an example.
"""

from .errors import (ArgumentError, FileError, Interrupted, OutOfMemory, SnpKernelsError,
                     SnpKernelsWarning)
from . import _kernels

# One call per module of the registry, in its order.
for _name in _kernels.CALLS:
    globals()[_name] = getattr(_kernels, _name)
del _name

from .placement import Placement, PlacementInfo, place_individual, place_individuals
from .standard_hmm import HmmPath, HmmPosterior, hmm_path, hmm_posterior, hmm_standard_inputs

__all__ = [*_kernels.CALLS,
           "SnpKernelsError", "ArgumentError", "FileError", "OutOfMemory", "Interrupted",
           "SnpKernelsWarning",
           "place_individual", "place_individuals", "Placement", "PlacementInfo",
           "hmm_path", "hmm_posterior", "hmm_standard_inputs", "HmmPath", "HmmPosterior"]
