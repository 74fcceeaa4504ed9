"""The genotype-file calls of the top level (where the extension has them):
0-based samples and SNPs in every index form against plink1.9's own
export of the same .bed (--recode A), the VCF reader against the GT calls
written in the file, and every call of the registry present at the top
level."""
import os
import shutil
import subprocess

import numpy as np
import pytest

import snp_kernels as sk


def test_every_call_of_the_extension_has_a_top_level_form():
    assert set(sk._kernels.CALLS) <= set(sk.__all__)
    assert set(sk._kernels.CALLS) == set(sk.octave.__all__)


def needs(name):
    if not hasattr(sk._kernels, name):
        pytest.skip(f"the extension has no {name}")


@pytest.fixture(scope="module")
def bed(tmp_path_factory):
    """A .bed of 7 samples and 11 SNPs made by plink1.9, and plink1.9's
    export of its A1 allele counts (NaN where missing)."""
    needs("bed_slice")
    plink = shutil.which("plink1.9") or shutil.which("plink")
    if not plink:
        pytest.skip("no plink1.9")
    d = tmp_path_factory.mktemp("bed")
    rng = np.random.default_rng(4)
    calls = rng.integers(0, 3, (7, 11))
    missing = rng.random((7, 11)) < 0.1
    with open(d / "s.map", "w") as f:
        for j in range(11):
            f.write(f"1 rs{j} 0 {1000 * (j + 1)}\n")
    alleles = {0: "C C", 1: "A C", 2: "A A"}
    with open(d / "s.ped", "w") as f:
        for i in range(7):
            row = ["0 0" if missing[i, j] else alleles[calls[i, j]] for j in range(11)]
            f.write(f"f{i} i{i} 0 0 1 -9 " + " ".join(row) + "\n")
    for args in (["--file", str(d / "s"), "--make-bed"], ["--bfile", str(d / "s"), "--recode", "A"]):
        subprocess.run([plink, *args, "--out", str(d / "s"), "--allow-no-sex"], check=True,
                       capture_output=True, timeout=120)
    raw = [line.split()[6:] for line in (d / "s.raw").read_text().splitlines()[1:]]
    counts = np.array([[np.nan if v == "NA" else float(v) for v in r] for r in raw])
    return d / "s.bed", counts


def same(a, b):
    return a.shape == b.shape and np.array_equal(a, b, equal_nan=True)


@pytest.mark.parametrize("rows,cols", [
    ([6, 0, 0, 3], [10, 2, 2, 0]), (slice(None), slice(None)), (range(6, -1, -2), slice(-3, None)),
    (np.array([True, False] * 3 + [True]), np.arange(11) % 3 == 0), (2, [5]), ([], [1]),
    (np.array([1, 5], np.uint16), range(11)),
])
def test_bed_slice_against_plinks_export(bed, rows, cols):
    name, counts = bed
    r = np.arange(7)[rows] if isinstance(rows, slice) else rows
    c = np.arange(11)[cols] if isinstance(cols, slice) else cols
    want = counts[np.ix_(np.atleast_1d(np.arange(7)[r]), np.atleast_1d(np.arange(11)[c]))]
    got = sk.bed_slice(name, rows, cols)
    assert same(got, want)
    assert same(sk.bed_slice(os.fsencode(name), rows, cols, count="A2"), 2 - want)


def test_bed_info_and_faults(bed, tmp_path):
    name, counts = bed
    assert sk.bed_info(name) == (7, 11) and type(sk.bed_info(name).samples) is int
    with pytest.raises(FileNotFoundError) as e:
        sk.bed_slice(tmp_path / "absent.bed", [0], [0])
    assert e.value.identifier == "bed_slice:cannotOpen" and e.value.filename == str(tmp_path / "absent.bed")
    for rows, cols in [([7], [0]), ([0], [-1]), ([0], [11])]:
        with pytest.raises(sk.ArgumentError) as e:
            sk.bed_slice(name, rows, cols)
        assert e.value.identifier.startswith("bed_slice:")
    with pytest.raises(TypeError):
        sk.bed_slice(name, [0.0], [0])


VCF = """##fileformat=VCFv4.2
##contig=<ID=1>
##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">
#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\tc\td
1\t100\t.\tA\tC\t.\t.\t.\tGT\t0/0\t0/1\t1/1\t0|1
1\t200\t.\tA\tG\t.\t.\t.\tGT\t./.\t1|0\t0|0\t1
1\t300\t.\tT\tC\t.\t.\t.\tGT\t1/1\t0/0\t0/1\t./1
1\t400\t.\tG\tT\t.\t.\t.\tGT\t0/1\t1/1\t./.\t0
"""


def gt_counts():
    """The non-reference counts the GT calls of VCF say (NaN for any '.')."""
    rows = [line.split("\t")[9:] for line in VCF.splitlines() if not line.startswith("#")]
    def count(call):
        alleles = call.replace("|", "/").split("/")
        return np.nan if "." in alleles else float(sum(a != "0" for a in alleles))
    return np.array([[count(c) for c in r] for r in rows]).T      # samples x records


@pytest.mark.parametrize("samples,records", [
    ([3, 0, 0], range(4)), (slice(0, 4), [3, 1, 1]), ([True, False, True, True], slice(1, 3)),
    (2, "1:150-300"), ([1], "1"),
])
def test_vcf_slice_against_the_calls_written(tmp_path, samples, records):
    needs("vcf_slice")
    (tmp_path / "t.vcf").write_text(VCF)
    want = gt_counts()
    s = np.atleast_1d(np.arange(4)[samples])
    if records == "1:150-300":
        r = [1, 2]
    elif records == "1":
        r = [0, 1, 2, 3]
    else:
        r = np.arange(4)[records]
    got = sk.vcf_slice(tmp_path / "t.vcf", samples, records)
    assert same(got.genotypes, want[np.ix_(s, r)])
    assert got.names == [["a", "b", "c", "d"][k] for k in s]
