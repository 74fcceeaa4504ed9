"""What the NumPy host does around every contract: inputs another thread
changes during a call, sizes refused on the shape before any copy, NumPy's
allocation failures as the module's OutOfMemory, and the failure kind,
system error number and file name of a raised error."""
import errno
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import snp_kernels
from snp_kernels import octave as sk
from registry_columns import REGISTRY


def run_python(code, timeout=300):
    """Runs code in a fresh interpreter (a crash must not take pytest down)."""
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, timeout=timeout, env=env)


# Each call with inputs a second thread keeps changing, between a valid
# value and one the call refuses (or, where no value is checked, another
# valid one). A value checked and then used as an index or code must not
# change between the check and the use: the call either refuses or gives
# one of the two results.
MUTATING = r'''
import sys, threading, numpy as np, snp_kernels
from snp_kernels import octave as sk
sys.setswitchinterval(1e-6)
name = sys.argv[1]
folder = sys.argv[2]
rng = np.random.default_rng(1)
nSnp = 20000
P = dict(nSnp=nSnp, nDim=2, nPaternal=1, nMaternal=1, isSame=0)
coef = dict(A=rng.normal(size=(nSnp, 2)), B=rng.normal(size=nSnp))
X = rng.normal(size=(2, 2)); W = np.ones((1, nSnp))
G = rng.integers(0, 3, nSnp).astype(float)
n, T = 6, 4000
Em = rng.random((n, T)); St = rng.random((n, 2 * n)); Ev = rng.random((T - 1, 2))
f = folder + "/m.txt"
np.savetxt(f, rng.integers(0, 3, (2000, 40)), fmt="%d")
packed = rng.integers(0, 256, (2000, 250)).astype(np.uint8)
index = np.arange(1.0, 2001.0)
cols = index.copy()
rows = index.copy()
M = rng.normal(size=(200, 200))
x = rng.normal(size=1 << 20)
bed = folder + "/g.bed"
with open(bed, "wb") as out:
    out.write(bytes([0x6c, 0x1b, 0x01]) + rng.integers(0, 256, 50 * 500).astype(np.uint8).tobytes())
with open(folder + "/g.fam", "w") as out:
    out.write("f i 0 0 0 -9\n" * 2000)
with open(folder + "/g.bim", "w") as out:
    out.write("1 s 0 1 A C\n" * 50)
vcf = folder + "/g.vcf"
with open(vcf, "w") as out:
    out.write("##fileformat=VCFv4.2\n##contig=<ID=1>\n"
              '##FORMAT=<ID=GT,Number=1,Type=String,Description="GT">\n'
              "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\tc\n")
    for p in range(1, 201):
        out.write(f"1\t{p}\t.\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t./.\n")
samples = np.tile([1.0, 2.0, 3.0], 700)
cases = {
    "bits_slice": (lambda: sk.bits_slice(packed, index, cols), cols, -1, 1e12),
    "text_slice": (lambda: sk.text_slice(f, rows, [1, 40]), rows, -1, 1e12),
    "allele_cost": (lambda: sk.allele_cost(X, G, coef, W, P), G, -1, 7.0),
    "allele_slope": (lambda: sk.allele_slope(X, G, coef, W, P), G, -1, -5.0),
    "hmm_smooth": (lambda: sk.hmm_smooth(Em, St, Ev, n, T, nargout=2), Em, 0, 0.5),
    "hmm_decode": (lambda: sk.hmm_decode(Em, St, Ev, n, T), Em, 0, 0.5),
    "lse_combine": (lambda: sk.lse_combine(x, x), x, -1, -3.0),
    "text_dump": (lambda: sk.text_dump(M, folder + "/out.txt", "%g "), M.reshape(-1), 4, 1e300),
    "text_to_bits": (lambda: sk.text_to_bits(f), None, 0, 0),
    "text_size": (lambda: sk.text_size(f), None, 0, 0),
    "bed_info": (lambda: sk.bed_info(bed), None, 0, 0),
    "bed_slice": (lambda: sk.bed_slice(bed, rows, [1, 50]), rows, -1, 1e12),
    "vcf_slice": (lambda: sk.vcf_slice(vcf, samples, [1, 200]), samples, -1, 1e12),
}
assert name in cases, name + " has no case here: every call needs one"
call, target, at, other = cases[name]
def outcome():
    try:
        r = call()
        return ("ok", tuple(np.asarray(v).tobytes() for v in (r if isinstance(r, tuple) else (r,)))
                if r is not None else ())
    except snp_kernels.SnpKernelsError as e:
        return ("error", e.identifier)
allowed = {outcome()}
if target is not None:
    good = target[at]
    target[at] = other
    allowed.add(outcome())
    target[at] = good
stop = False
def mutate():
    while not stop:
        target[at] = other
        target[at] = good
if target is not None:
    t = threading.Thread(target=mutate); t.start()
seen = set()
try:
    for _ in range(60):
        seen.add(outcome())
finally:
    stop = True
    if target is not None:
        t.join()
unexpected = seen - allowed
checked = name in ("bits_slice", "text_slice", "allele_cost", "allele_slope", "bed_slice", "vcf_slice")
assert not (checked and unexpected), (name, len(unexpected))
print(name, "calls:", len(seen), "outcomes")
'''


@pytest.mark.parametrize("name", list(REGISTRY))
def test_inputs_changed_by_another_thread_during_a_call(name, tmp_path):
    r = run_python(MUTATING.replace("sys.argv[1]", repr(name)).replace("sys.argv[2]", repr(str(tmp_path))))
    assert r.returncode == 0, f"{name}: exit {r.returncode}\n{r.stdout}\n{r.stderr}"


# (call, identifier): each refused on the shape, before any copy. A
# float64 array of 2^31 elements that takes no memory: any copy of it would
# need 16 GiB.
SIZE_CASES_CODE = """
BIG = 2**31
SMALL_MODEL = dict(nSnp=1, nDim=1, nPaternal=1, nMaternal=1, isSame=0)
def huge():
    return np.broadcast_to(np.float64(0.5), (BIG,))
SIZE_CASES = [
    (lambda: sk.lse_combine(huge()), "lse_combine:tooLarge"),
    (lambda: sk.lse_combine([1.0], huge()), "lse_combine:tooLarge"),
    (lambda: sk.bits_slice(np.zeros((1, 1), np.uint8), huge(), [1]), "bits_slice:tooLarge"),
    (lambda: sk.text_slice("absent.txt", [1], huge()), "text_slice:tooLarge"),
    (lambda: sk.bed_slice("absent.bed", [1], huge()), "bed_slice:tooLarge"),
    (lambda: sk.vcf_slice("absent.vcf", huge(), [1]), "vcf_slice:tooLarge"),
    (lambda: sk.text_dump(huge().reshape(1, -1), "out.txt", "%g"), "text_dump:tooLarge"),
    (lambda: sk.hmm_smooth(huge(), np.zeros((1, 2)), np.zeros((0, 2)), 1, 1), "hmm_smooth:dimensionMismatch"),
    (lambda: sk.hmm_decode(np.zeros((1, 1)), huge(), np.zeros((0, 2)), 1, 1), "hmm_decode:dimensionMismatch"),
    (lambda: sk.allele_cost([0, 0], huge(), dict(A=1, B=0), 1, SMALL_MODEL), "allele_cost:notFeasible"),
    (lambda: sk.allele_slope([0, 0], 0, dict(A=huge(), B=0), 1, SMALL_MODEL), "allele_slope:notFeasible"),
]
"""


def test_sizes_are_refused_on_the_shape_before_any_copy(tmp_path):
    # Under a 2 GiB address-space limit a copy of any of these inputs fails.
    r = run_python(f"""
import os, resource, numpy as np, snp_kernels
from snp_kernels import octave as sk
os.chdir({str(tmp_path)!r})
resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
exec({SIZE_CASES_CODE!r})
for k, (call, identifier) in enumerate(SIZE_CASES):
    try:
        call()
        raise SystemExit(f"case {{k}}: no failure")
    except snp_kernels.SnpKernelsError as e:
        assert (type(e).__name__, e.identifier) == ("ArgumentError", identifier), (k, e.identifier)
print("ok")
""")
    assert r.returncode == 0 and r.stdout.strip() == "ok", r.stdout + r.stderr


def test_numpy_allocation_failures_are_out_of_memory_with_the_identifier():
    # Under a 3 GiB address-space limit, converting a 2^30-element array
    # (8 GiB) fails in NumPy, and so does a result of that size.
    r = run_python('''
        import resource, numpy as np, snp_kernels
        from snp_kernels import octave as sk
        resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))
        x = np.broadcast_to(np.float64(0.5), (1 << 30,))
        for call, ident in [(lambda: sk.lse_combine(x), "lse_combine:outOfMemory"),
                            (lambda: sk.lse_combine(x, 0.0), "lse_combine:outOfMemory"),
                            (lambda: sk.hmm_smooth(x.reshape(1, -1), np.ones((1, 2)),
                                                   np.broadcast_to(0.5, ((1 << 30) - 1, 2)), 1, 1 << 30),
                             "hmm_smooth:outOfMemory")]:
            try:
                call()
                raise SystemExit("no failure for " + ident)
            except snp_kernels.OutOfMemory as e:
                assert isinstance(e, MemoryError)
                assert (e.identifier, str(e), e.kind) == (ident, "Out of memory", "memory"), e.identifier
        print("ok")
    ''')
    assert r.returncode == 0 and r.stdout.strip() == "ok", r.stdout + r.stderr


def test_errors_carry_their_kind_errno_and_file(tmp_path):
    missing = str(tmp_path / "absent.txt")
    (tmp_path / "folder").mkdir()
    cases = [
        (lambda: sk.text_slice(missing, [1], [1]), "file", errno.ENOENT, missing),
        (lambda: sk.text_to_bits(str(tmp_path / "folder")), "file", errno.EISDIR, str(tmp_path / "folder")),
        (lambda: sk.text_dump([[1.0]], str(tmp_path / "no" / "x.txt"), "%g"), "file", errno.ENOENT,
         str(tmp_path / "no" / "x.txt")),
        (lambda: sk.text_slice(missing, [2, 1], [1]), "argument", None, None),
        (lambda: sk.lse_combine("x"), "argument", None, None),
    ]
    for call, kind, number, name in cases:
        with pytest.raises(snp_kernels.SnpKernelsError) as e:
            call()
        assert (e.value.kind, e.value.errno, e.value.filename) == (kind, number, name)
    # The message stays the module's (without the newline Octave drops too),
    # whatever the OSError attributes hold.
    with pytest.raises(snp_kernels.FileError) as e:
        sk.text_slice(missing, [1], [1])
    assert str(e.value) == "cannot open file"
    bad = tmp_path / "ragged.txt"
    bad.write_text("1 0\n1\n")
    with pytest.raises(snp_kernels.ContentError) as e:
        sk.text_to_bits(str(bad))
    assert (e.value.kind, e.value.identifier, e.value.filename) == (
        "content", "text_to_bits:differentColumns", str(bad))


def test_warnings_of_a_call_carry_their_identifier():
    from snp_kernels import errors
    with pytest.warns(snp_kernels.SnpKernelsWarning) as caught:
        errors._warn_from_host("text_slice:notNumber", "2 tokens read as 0")
    assert [(w.message.identifier, str(w.message)) for w in caught] == [
        ("text_slice:notNumber", "2 tokens read as 0")]
