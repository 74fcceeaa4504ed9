from ._kernels import (allele_cost as allele_cost, allele_slope as allele_slope,
                       bits_slice as bits_slice, hmm_decode as hmm_decode,
                       hmm_smooth as hmm_smooth, lse_combine as lse_combine,
                       text_dump as text_dump, text_slice as text_slice,
                       text_to_bits as text_to_bits, text_size as text_size)
from ._kernels import (bed_info as bed_info, bed_slice as bed_slice,
                       vcf_slice as vcf_slice)
from .errors import (ArgumentError as ArgumentError, FileError as FileError,
                     Interrupted as Interrupted, OutOfMemory as OutOfMemory,
                     SnpKernelsError as SnpKernelsError)
