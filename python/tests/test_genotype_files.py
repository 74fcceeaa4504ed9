"""bed_info, bed_slice and vcf_slice in Python, against the field's own tools:
a study simulated by plink1.9 --dummy (2 % missing calls), read as
plink1.9 --recode A (A1) and plink2 --export A (A2) write it, and as
bcftools query prints the same calls from VCF, .vcf.gz and BCF."""
import shutil
import subprocess

import numpy as np
import pytest

import snp_kernels

TOOLS = ("plink1.9", "plink2", "bcftools", "bgzip", "tabix")
pytestmark = pytest.mark.skipif(any(shutil.which(t) is None for t in TOOLS),
                                reason="plink1.9, plink2, bcftools, bgzip or tabix missing")


def vcf_supported():
    try:
        snp_kernels.octave.vcf_slice("", [1], [1])
    except snp_kernels.SnpKernelsError as e:
        return e.identifier != "vcf_slice:noHtslib"
    return True


needs_htslib = pytest.mark.skipif(not vcf_supported(), reason="vcf_slice built without htslib")


def run(command):
    subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read_raw(path):
    """A --recode A / --export A table: six identifier columns, NA missing."""
    lines = path.read_text().split("\n")[1:]
    return np.array([[np.nan if v == "NA" else float(v) for v in line.split()[6:]]
                     for line in lines if line.strip()])


def gt_counts(path, *options):
    out = subprocess.run(["bcftools", "query", *options, "-f", "[%GT\t]\n", str(path)],
                         check=True, capture_output=True, text=True).stdout
    rows = [[np.nan if "." in c else sum(a != "0" for a in c.replace("|", "/").split("/"))
             for c in line.rstrip("\t").split("\t")] for line in out.splitlines()]
    return np.array(rows, dtype=float).T.reshape(-1, len(rows)) if rows else np.zeros((0, 0))


@pytest.fixture(scope="module")
def study(tmp_path_factory):
    d = tmp_path_factory.mktemp("study")
    run(f"plink1.9 --dummy 37 90 0.02 acgt --seed 5 --make-bed --out {d}/raw")
    run(f"awk 'BEGIN{{OFS=\"\\t\"}}{{$4=1000+NR; print}}' {d}/raw.bim > {d}/d.bim")
    shutil.copy(d / "raw.bed", d / "d.bed")
    shutil.copy(d / "raw.fam", d / "d.fam")
    run(f"plink1.9 --bfile {d}/d --recode A --out {d}/a1")
    run(f"plink2 --bfile {d}/d --export A --out {d}/a2")
    run(f"plink1.9 --bfile {d}/d --recode vcf-iid --out {d}/d")
    run(f"bgzip -c {d}/d.vcf > {d}/d.vcf.gz && tabix -p vcf {d}/d.vcf.gz")
    run(f"bcftools view -Ob -o {d}/d.bcf {d}/d.vcf.gz && bcftools index {d}/d.bcf")
    return d


def test_bed_against_plink(study):
    bed = str(study / "d.bed")
    n, m = snp_kernels.octave.bed_info(bed)
    assert (n.item(), m.item()) == (37, 90)
    a1, a2 = read_raw(study / "a1.raw"), read_raw(study / "a2.raw")
    assert np.isnan(a1).sum() > 20
    rows, cols = np.arange(1, 38), np.arange(1, 91)
    np.testing.assert_array_equal(snp_kernels.octave.bed_slice(bed, rows, cols), a1)
    np.testing.assert_array_equal(snp_kernels.octave.bed_slice(bed, rows, cols, "A2"), a2)
    r, c = [37, 2, 2, 9], [90, 1, 45, 45]
    g = snp_kernels.octave.bed_slice(bed, r, c)
    np.testing.assert_array_equal(g, a1[np.ix_(np.array(r) - 1, np.array(c) - 1)])
    assert g.flags.f_contiguous and g.dtype == np.float64


@needs_htslib
def test_vcf_forms_against_bcftools(study):
    want = gt_counts(study / "d.vcf.gz")
    names = subprocess.run(["bcftools", "query", "-l", str(study / "d.vcf")], check=True,
                           capture_output=True, text=True).stdout.split()
    np.testing.assert_array_equal(want, read_raw(study / "a1.raw"))
    for f in ("d.vcf", "d.vcf.gz", "d.bcf"):
        g, got_names = snp_kernels.octave.vcf_slice(str(study / f), np.arange(1, 38), np.arange(1, 91))
        np.testing.assert_array_equal(g, want)
        assert got_names == names
        region = snp_kernels.octave.vcf_slice(str(study / f), [3, 1], "1:1020-1030")[0]
        np.testing.assert_array_equal(region, gt_counts(study / "d.vcf.gz", "-r", "1:1020-1030")[[2, 0]])


@pytest.mark.parametrize("change, identifier, cls", [
    (lambda b: b[:1] + b"\x1c" + b[2:], "bed_slice:noBedMagic", snp_kernels.ContentError),
    (lambda b: b[:2] + b"\x00" + b[3:], "bed_slice:sampleMajor", snp_kernels.ContentError),
    (lambda b: b[:-1], "bed_slice:sizeMismatch", snp_kernels.ContentError),
    (lambda b: None, "bed_slice:famMissing", snp_kernels.FileError),
])
def test_broken_bed(study, tmp_path, change, identifier, cls):
    data = (study / "d.bed").read_bytes()
    shutil.copy(study / "d.bim", tmp_path / "x.bim")
    changed = change(data)
    if changed is not None:
        shutil.copy(study / "d.fam", tmp_path / "x.fam")
    (tmp_path / "x.bed").write_bytes(changed if changed is not None else data)
    with pytest.raises(cls) as e:
        snp_kernels.octave.bed_slice(str(tmp_path / "x.bed"), [1], [1])
    assert e.value.identifier == identifier


@needs_htslib
def test_multi_allelic_named(tmp_path):
    f = tmp_path / "m.vcf"
    f.write_text("##fileformat=VCFv4.2\n##contig=<ID=1>\n"
                 '##FORMAT=<ID=GT,Number=1,Type=String,Description="GT">\n'
                 "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts\n"
                 "1\t77\t.\tA\tC,G\t.\t.\t.\tGT\t1/2\n")
    with pytest.raises(snp_kernels.ContentError) as e:
        snp_kernels.octave.vcf_slice(str(f), [1], [1])
    assert e.value.identifier == "vcf_slice:multiAllelic"
    assert str(e.value).endswith(": 1:77")
