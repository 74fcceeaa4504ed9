"""The file modules and the genotype modules as a Python user meets their
warnings and file rules: values that are not numbers (text_slice), values
other than 0 and 1 (text_to_bits) and genotypes that are not whole numbers
warn through Python's warnings module with the module's identifier; a
byte-order mark is skipped; gzip copies read as the plain file; text_size
counts as the readers do; text_dump replaces a file whole."""
import gzip
import os
import subprocess
import warnings

import numpy as np
import pytest

import snp_kernels as sk
import snp_kernels.octave  # noqa: F401  (the Octave forms: 1-based, Octave shapes)


def recorded(call):
    """The call's result and the (identifier, message) of each warning."""
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        result = call()
    return result, [(getattr(w.message, "identifier", None), str(w.message)) for w in seen]


def test_values_without_a_number_read_as_zero_with_one_warning(tmp_path):
    f = tmp_path / "na.txt"
    f.write_text("0 1 NA\n2 NA 0\n1 NA 2\n")
    x, seen = recorded(lambda: sk.octave.text_slice(str(f), [1, 2, 3], [1, 2, 3]))
    # numpy reads the same file with NaN where the NAs are.
    want = np.genfromtxt(f, missing_values="NA", filling_values=np.nan)
    np.testing.assert_array_equal(x[~np.isnan(want)], want[~np.isnan(want)])
    assert (x[np.isnan(want)] == 0).all()
    assert seen == [("text_slice:notNumber",
                     "3 values are not numbers and were read as 0 (the first at line 1, column 3)")]
    _, seen = recorded(lambda: sk.octave.text_slice(str(f), [1, 2], [1, 2]))
    assert seen == [("text_slice:notNumber", "1 value is not a number and was read as 0 (line 2, column 2)")]
    _, seen = recorded(lambda: sk.octave.text_slice(str(f), [1, 2], [1]))
    assert seen == []
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(sk.SnpKernelsWarning) as e:
            sk.octave.text_slice(str(f), [1], [3])
        assert e.value.identifier == "text_slice:notNumber"


def test_values_other_than_0_and_1_pack_as_written_with_one_warning(tmp_path):
    rng = np.random.default_rng(21)
    G = rng.integers(0, 3, (30, 17))
    G[0, :] = 0
    G[1, :4] = 1
    G[1, 4] = 2
    f = tmp_path / "g.txt"
    f.write_text("# g\n" + "".join(" ".join(map(str, r)) + "\n" for r in G))
    (P, R, C), seen = recorded(lambda: sk.octave.text_to_bits(str(f)))
    np.testing.assert_array_equal(sk.octave.bits_slice(P, np.arange(1, R + 1), np.arange(1, C + 1)), G == 1)
    assert seen == [("text_to_bits:notBit",
                     f"{(G == 2).sum()} values are not 0 or 1 (the first at line 3, column 5); each sets "
                     "its bit only if it reads as the integer 1")]
    f.write_text("1 0 +1\r\n01 -0 00\r\n")
    _, seen = recorded(lambda: sk.octave.text_to_bits(str(f)))
    assert seen == []


def test_byte_order_mark_gzip_and_sizes(tmp_path):
    rng = np.random.default_rng(5)
    M = rng.integers(0, 2, (400, 90))
    text = "".join(" ".join(map(str, r)) + "\n" for r in M)
    plain = tmp_path / "t.txt"
    plain.write_bytes(b"\xef\xbb\xbf" + text.encode())
    copies = [tmp_path / "py.gz", tmp_path / "gzip.gz", tmp_path / "bgzip.gz"]
    copies[0].write_bytes(gzip.compress(plain.read_bytes()))
    for tool, out in (("gzip", copies[1]), ("bgzip", copies[2])):
        with open(out, "wb") as o:
            subprocess.run([tool, "-c", str(plain)], stdout=o, check=True)
    rows, cols = np.arange(1, 401), np.arange(1, 91)
    np.testing.assert_array_equal(sk.octave.text_slice(str(plain), rows, cols), M)
    want_bits = sk.octave.text_to_bits(str(plain))
    for c in copies:
        np.testing.assert_array_equal(sk.octave.text_slice(str(c), rows, cols), M)
        got = sk.octave.text_to_bits(str(c))
        assert all(np.array_equal(a, b) for a, b in zip(got, want_bits))
        R, C = sk.octave.text_size(str(c))
        assert (R, C) == M.shape
    bad = tmp_path / "bad.gz"
    bad.write_bytes(copies[1].read_bytes()[:-8])
    with pytest.raises(sk.SnpKernelsError) as e:
        sk.octave.text_to_bits(str(bad))
    assert e.value.identifier == "text_to_bits:badGzip"
    with pytest.raises(sk.SnpKernelsError) as e:
        sk.octave.text_size(str(bad))
    assert e.value.identifier == "text_size:badGzip"


def test_text_size_counts_as_the_readers_do(tmp_path):
    f = tmp_path / "s.txt"
    for text, want in (("# c\n1 2 3\n4 5 6\n# d\n", (2, 3)), ("", (0, 0)), ("7\t8 \n", (1, 2))):
        f.write_text(text)
        assert tuple(sk.octave.text_size(str(f))) == want
    for text, reason in (("1 2\n\n3 4\n", "emptyRow"), ("1 2\n3\n", "differentColumns")):
        f.write_text(text)
        with pytest.raises(sk.SnpKernelsError) as e:
            sk.octave.text_size(str(f))
        assert e.value.identifier == "text_size:" + reason


def test_genotypes_that_are_not_whole_numbers_warn(tmp_path):
    P = dict(nSnp=3, nDim=1, nPaternal=1, nMaternal=1, isSame=0)
    coef = dict(A=np.array([[1.0], [0.5], [-1.0]]), B=np.array([0.1, -0.2, 0.3]))
    X, W = np.array([[0.2, -0.4]]), np.ones((1, 3))
    v, seen = recorded(lambda: sk.octave.allele_cost(X, [2, 1.97, 0], coef, W, P))
    assert v[0, 0] == sk.octave.allele_cost(X, [2, 1, 0], coef, W, P)[0, 0]
    assert seen == [("allele_cost:notWhole", "1 genotype is not a whole number and counts as its whole "
                     "part (SNP 2: 1.97 counts as 1)")]
    _, seen = recorded(lambda: sk.octave.allele_slope(X, [2.5, 1.5, 0], coef, W, P))
    assert [s[0] for s in seen] == ["allele_slope:notWhole"]


def test_text_dump_replaces_a_file_whole(tmp_path):
    target = tmp_path / "target.txt"
    target.write_text("old\n")
    os.chmod(target, 0o640)
    (tmp_path / "link.txt").symlink_to("target.txt")
    os.link(target, tmp_path / "other.txt")
    sk.octave.text_dump(np.array([[1.0, 2.0]]), str(tmp_path / "link.txt"), "%g ")
    assert target.read_text() == "1 2 \n"
    assert os.readlink(tmp_path / "link.txt") == "target.txt"
    assert (tmp_path / "other.txt").read_text() == "old\n"
    assert os.stat(target).st_mode & 0o777 == 0o640
    assert sorted(p.name for p in tmp_path.iterdir()) == ["link.txt", "other.txt", "target.txt"]
