"""Genotype files of the field: PLINK .bed and VCF/BCF, read as allele
counts. Each call is there where the extension was built with its module."""
from __future__ import annotations

from typing import List, NamedTuple, Union

import numpy as np

from . import _kernels
from ._calls import file_name, huge, positions, raised_as_kind, top_level
from .matrix_files import FileName, Index

__all__ = []


class BedInfo(NamedTuple):
    """The sample count (.fam lines) and SNP count (.bim lines) of a .bed file."""
    samples: int
    snps: int


class VcfSlice(NamedTuple):
    """genotypes (len(samples), records): allele counts, NaN where missing;
    names: the chosen samples' names."""
    genotypes: np.ndarray
    names: List[str]


if hasattr(_kernels, "bed_info"):
    __all__ += ["bed_info", "BedInfo"]

    @top_level("bed_info")
    def bed_info(bed: FileName) -> BedInfo:
        """BedInfo(samples, snps) of the PLINK binary genotype file bed
        (NAME.bed, with NAME.fam and NAME.bim beside it), after the checks
        bed_slice makes (SNP-major magic bytes, companions, file size).
        bed: as open() takes it ("~" is no home folder)."""
        path, given = file_name(bed)
        with raised_as_kind(given):
            samples, snps = _kernels.bed_info(path)
        return BedInfo(int(samples[0, 0]), int(snps[0, 0]))


if hasattr(_kernels, "bed_slice"):
    __all__ += ["bed_slice"]

    def _bed_too_large():
        _kernels.bed_slice("", huge(), [1])

    @top_level("bed_slice")
    def bed_slice(bed: FileName, rows: Index, cols: Index, count: str = "A1") -> np.ndarray:
        """The genotypes of the chosen samples (rows: 0-based .fam lines) at
        the chosen SNPs (cols: 0-based .bim lines), as a (len(rows),
        len(cols)) float64 array: the count 0, 1 or 2 of the A1 allele
        (count="A2": of the other), NaN for a missing call. Indices in any
        order, with repeats: integers, ranges, slices (against the file's
        counts) or boolean masks. Octave's form takes 1-based indices."""
        path, given = file_name(bed)
        counts = []

        def extent(k):
            def of():
                if not counts:
                    counts.append(bed_info(bed))
                return counts[0][k]
            return of

        r = positions(rows, "bed_slice", "rows", extent=extent(0), too_large=_bed_too_large)
        c = positions(cols, "bed_slice", "cols", extent=extent(1), too_large=_bed_too_large)
        with raised_as_kind(given):
            return _kernels.bed_slice(path, r, c, count)


if hasattr(_kernels, "vcf_slice"):
    __all__ += ["vcf_slice", "VcfSlice"]

    def _vcf_too_large():
        _kernels.vcf_slice("", huge(), [1])

    @top_level("vcf_slice")
    def vcf_slice(file: FileName, samples: Index, records: Union[Index, str],
                  field: str = "GT") -> VcfSlice:
        """VcfSlice(genotypes, names) of a VCF, bgzipped VCF or BCF file:
        the chosen samples (0-based positions in the header's list) at the
        chosen records (0-based record numbers in file order, or a region
        text 'chr', 'chr:beg' or 'chr:beg-end', 1-based as the field writes
        regions), as counts of non-reference alleles (field="GT") or
        dosages (field="DS"), NaN where missing. Indices in any order, with
        repeats; a slice needs a stop (the counts are known only once the
        file is read). Octave's form takes 1-based indices."""
        path, given = file_name(file)
        s = positions(samples, "vcf_slice", "samples", too_large=_vcf_too_large)
        if not isinstance(records, (str, bytes)):
            records = positions(records, "vcf_slice", "records", too_large=_vcf_too_large)
        with raised_as_kind(given):
            genotypes, names = _kernels.vcf_slice(path, s, records, field)
        return VcfSlice(genotypes, list(names))
