"""snp_kernels: the exact SNP genotype kernels for Python.

The same kernels as the Octave/MATLAB modules, with the same results to the
bit, called as NumPy users call things: 0-based indices (integers, ranges,
slices, boolean masks), one row per position in the HMM tables, floats for
single values, named tuples for several results, keywords for options.

  allele_cost, allele_slope   genotype likelihood, gradient, Hessian
  hmm_smooth, hmm_decode      log-domain forward-backward, Viterbi
  lse_combine                 log-sum-exp, of all elements or along an axis
  text_slice, text_to_bits, bits_slice, text_dump   matrix files
  text_size                   rows and columns of a text matrix file
  bed_info, bed_slice, vcf_slice   genotype files (PLINK .bed, VCF/BCF)
  place_individual(s)         Newton placement on the map, serial or on Dask
  hmm_path, hmm_posterior     the standard discrete HMM (hmmviterbi/hmmdecode)

snp_kernels.octave has the Octave forms (1-based, Octave's shapes, nargout)
for ported code. Errors: snp_kernels.errors. help(snp_kernels.<name>) gives
each call's inputs, results and an example.
"""
from . import errors, octave
from .errors import (ArgumentCountError, ArgumentError, ContentError, FileError, FileNotFound,
                     FilePermissionError, IndexTypeError, Interrupted, IsADirectory, NotADirectory,
                     OutOfMemory,
                     SnpKernelsError, SnpKernelsWarning)
from ._version import __version__

# Each area lists its calls in its __all__; a new call is one function
# there (a new area one line here).
from . import genotype_files, genotype_model, hmm, log_sum, matrix_files
from .genotype_files import *  # noqa: F401,F403
from .genotype_model import *  # noqa: F401,F403
from .hmm import *  # noqa: F401,F403
from .log_sum import *  # noqa: F401,F403
from .matrix_files import *  # noqa: F401,F403

from . import placement, standard_hmm
from .placement import *  # noqa: F401,F403
from .standard_hmm import *  # noqa: F401,F403

_AREAS = (log_sum, genotype_model, hmm, matrix_files, genotype_files, placement, standard_hmm)

__all__ = [name for area in _AREAS for name in area.__all__] + [
    "octave", "errors", "__version__",
    "SnpKernelsError", "ArgumentError", "ArgumentCountError", "IndexTypeError", "FileError",
    "FileNotFound", "FilePermissionError", "IsADirectory", "NotADirectory", "ContentError", "OutOfMemory",
    "Interrupted", "SnpKernelsWarning",
]
