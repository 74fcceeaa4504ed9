"""The Octave forms (snp_kernels.octave) as a porting user meets them: the
Octave help's worked examples with their values, how NumPy inputs are read
(in place, converted, refused), the exception classes, and threads running
calls at once."""
import concurrent.futures
import errno
import math

import numpy as np
import pytest

import snp_kernels
from snp_kernels import octave as sk
from conftest import same_bits

P1 = dict(nSnp=1, nDim=1, nPaternal=1, nMaternal=1, isSame=0)
C1 = dict(A=1, B=0)
EM = np.array([[0.9, 0.2, 0.8], [0.1, 0.8, 0.2]])
ST = np.array([[1., 0, 0, 1], [0, 1, 1, 0]])
EV = np.array([[0.9, 0.1], [0.9, 0.1]])


def test_worked_examples_of_the_help(tmp_path):
    # Values from the Octave help (closed forms where there is one).
    assert sk.allele_cost([0, 0], 0, C1, 1, P1)[0, 0] == 2 * math.log(2)
    g, H = sk.allele_slope([0, 0], 2, C1, 1, P1)
    assert g.shape == (2, 1) and H.shape == (2, 2)
    np.testing.assert_array_equal(g, [[-0.5], [-0.5]])
    np.testing.assert_array_equal(H, np.diag([0.25, 0.25]))
    post, logZ = sk.hmm_smooth(EM, ST, EV, 2, 3, nargout=2)
    np.testing.assert_allclose(post, [[0.8728, 0.7642, 0.8161], [0.1272, 0.2358, 0.1839]], atol=5e-5)
    np.testing.assert_allclose(logZ, [[-2.5333]], atol=5e-5)
    path, score = sk.hmm_decode(EM, ST, EV, 2, 3)
    np.testing.assert_array_equal(path, [[0, 0, 0]])
    np.testing.assert_allclose(score, [[-2.8418]], atol=5e-5)
    assert sk.lse_combine([0, 0])[0, 0] == math.log(2)
    assert sk.lse_combine(np.zeros((1, 0)))[0, 0] == -np.finfo(float).max


def test_results_are_column_major_arrays_of_the_octave_shapes():
    g, H = sk.allele_slope([0, 0], 2, C1, 1, P1)
    post, logZ, alpha, beta = sk.hmm_smooth(EM, ST, EV, 2, 3)
    for a in (g, H, post, logZ, alpha, beta):
        assert a.dtype == np.float64 and a.ndim == 2 and a.flags.f_contiguous
    assert (post.shape, logZ.shape, alpha.shape) == ((2, 3), (1, 1), (2, 3))
    assert sk.allele_slope([0, 0], 2, C1, 1, P1, nargout=1).shape == (2, 1)
    assert sk.hmm_smooth(EM, ST, EV, 2, 3, nargout=1).shape == (2, 3)
    assert sk.hmm_smooth(EM, ST, EV, 2, 3, nargout=0) is None


@pytest.mark.parametrize("form", [
    lambda a: a,                                  # float64, column-major: read in place
    lambda a: np.ascontiguousarray(a),            # row-major
    lambda a: np.asfortranarray(np.repeat(a, 2, axis=1))[:, ::2],  # strided view
    lambda a: a.astype(np.float32).astype(np.float64),  # (values exact in float32)
    lambda a: a.astype(">f8"),                    # other byte order
    lambda a: a.tolist(),                         # nested lists
])
def test_every_layout_reads_the_same_values(form):
    rng = np.random.default_rng(3)
    em = np.asfortranarray(rng.integers(1, 9, (3, 6)) / 8.0)
    st = np.asfortranarray(rng.integers(0, 2, (3, 6)).astype(float))
    ev = np.asfortranarray(rng.integers(1, 9, (5, 2)) / 8.0)
    want = sk.hmm_smooth(em, st, ev, 3, 6)
    got = sk.hmm_smooth(form(em), form(st), form(ev), 3, 6)
    assert all(same_bits(a, b) for a, b in zip(want, got))


@pytest.mark.parametrize("dtype", [np.int8, np.int16, np.int32, np.uint8, np.uint32, np.int64,
                                   np.uint64, np.float16, np.float32, bool])
def test_exact_dtypes_are_converted(dtype):
    x = np.array([[0, 1, 1, 0]], dtype=dtype)
    assert same_bits(sk.lse_combine(x), sk.lse_combine(x.astype(np.float64)))


@pytest.mark.parametrize("value", [
    np.array([1 + 1j, 2]), np.array(["a", "b"]), np.array([object(), 1]),
    np.array([2**53 + 1, 0], dtype=np.int64),     # not exact in float64
    np.array([2**64 - 1], dtype=np.uint64),
    np.array([1, 2], dtype=np.longdouble), "12", {"A": 1}, None, [[1, 2], [3]],
])
def test_inexact_or_foreign_values_are_refused(value):
    if isinstance(value, np.ndarray) and value.dtype == np.longdouble \
            and np.finfo(np.longdouble).bits == 64:
        pytest.skip("long double is double here")
    with pytest.raises(snp_kernels.ArgumentError) as e:
        sk.lse_combine(value)
    assert e.value.identifier == "lse_combine:notRealDouble"
    assert str(e.value) == "Inputs must be real double arrays"


def test_counts_take_python_and_numpy_numbers():
    want = sk.hmm_decode(EM, ST, EV, 2, 3)
    for n, T in [(2, 3), (np.int32(2), np.int64(3)), (2.9, 3.5), (np.float32(2), True + 2),
                 (np.array([2, 7]), np.uint8(3))]:
        assert all(same_bits(a, b) for a, b in zip(want, sk.hmm_decode(EM, ST, EV, n, T)))


def test_errors_are_value_errors_and_os_errors_with_identifiers(tmp_path):
    with pytest.raises(ValueError) as e:
        sk.allele_cost([0, 0], 3, C1, 1, P1)
    assert isinstance(e.value, snp_kernels.ArgumentError)
    assert (e.value.identifier, str(e.value)) == ("allele_cost:wrongGenotype", "Wrong genotype value")
    absent = str(tmp_path / "absent.txt")
    with pytest.raises(FileNotFoundError) as e:
        sk.text_slice(absent, [1], [1])
    assert isinstance(e.value, snp_kernels.FileError)
    assert (e.value.identifier, str(e.value)) == ("text_slice:cannotOpen", "cannot open file")
    assert (e.value.errno, e.value.filename) == (errno.ENOENT, absent)
    with pytest.raises(snp_kernels.ArgumentError) as e:
        sk.text_slice(str(tmp_path / "a\0b"), [1], [1])
    assert e.value.identifier == "text_slice:fileNameNul"
    with pytest.raises(TypeError) as e:
        sk.text_slice(absent, [1])
    assert e.value.identifier == "text_slice:wrongInputCount"


def test_octave_forms_expand_the_home_folder(tmp_path, monkeypatch):
    # As Octave's own file functions do (the top level does not).
    monkeypatch.setenv("HOME", str(tmp_path))
    (tmp_path / "m.txt").write_text("1 2\n3 4\n")
    np.testing.assert_array_equal(sk.text_slice("~/m.txt", [2], [1, 2]), [[3, 4]])
    with pytest.raises(FileNotFoundError) as e:
        sk.text_slice("~/absent.txt", [1], [1])
    assert e.value.filename == "~/absent.txt"


def test_log_flag_as_keyword():
    want = sk.hmm_decode(np.log(EM), ST, np.log(EV), 2, 3, 1)
    got = sk.hmm_decode(np.log(EM), ST, np.log(EV), 2, 3, logflag=1)
    assert all(same_bits(a, b) for a, b in zip(want, got))


def random_problems():
    rng = np.random.default_rng(11)
    calls = []
    for k in range(24):
        n_snp = 300 + 10 * k
        A, B = rng.standard_normal((n_snp, 2)), rng.standard_normal(n_snp)
        G = rng.integers(0, 3, n_snp).astype(float)
        P = dict(nSnp=n_snp, nDim=2, nPaternal=2, nMaternal=2, isSame=0)
        W = rng.random((4, n_snp))
        X = rng.standard_normal((2, 4))
        calls.append((sk.allele_slope, (X, G, dict(A=A, B=B), W, P), {}))
        n, T = 4, 200 + k
        em, st, ev = rng.random((n, T)), rng.random((n, 2 * n)), rng.random((T - 1, 2))
        calls.append((sk.hmm_smooth, (em, st, ev, n, T), {}))
        calls.append((sk.hmm_decode, (em, st, ev, n, T), {}))
        calls.append((sk.lse_combine, (rng.standard_normal(5000) * 30,), {}))
    return calls


def test_threads_give_the_bits_of_serial_calls():
    calls = random_problems()
    serial = [f(*a, **kw) for f, a, kw in calls]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        for _ in range(3):
            parallel = list(pool.map(lambda c: c[0](*c[1], **c[2]), calls))
            for s, p in zip(serial, parallel):
                s, p = (s, p) if isinstance(s, tuple) else ((s,), (p,))
                assert all(same_bits(a, b) for a, b in zip(s, p))
