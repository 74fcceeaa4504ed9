"""hmm_path / hmm_posterior against references that share no code with
them: every path of small models enumerated, a scaled forward-backward pass
written here, and the Octave forms (the same bits)."""
import itertools
import math
import os
import struct
import subprocess

import numpy as np
import pytest

import snp_kernels as sk
from snp_kernels import ArgumentError


def stochastic(rng, r, c, zeros=False):
    m = rng.random((r, c)) ** 2
    if zeros:
        m[rng.random((r, c)) < 0.2] = 0
        m[:, 0] += 0.05
    return m / m.sum(axis=1, keepdims=True)


def brute_force(seq, trans, emis, p0):
    n, L = trans.shape[0], len(seq)
    weights = {}
    for s in itertools.product(range(n), repeat=L):
        w = math.log(p0[s[0]]) if p0[s[0]] > 0 else -math.inf
        w += math.log(emis[s[0], seq[0]]) if emis[s[0], seq[0]] > 0 else -math.inf
        for t in range(1, L):
            for p in (trans[s[t - 1], s[t]], emis[s[t], seq[t]]):
                w += math.log(p) if p > 0 else -math.inf
        weights[s] = w
    ranked = sorted(weights.items(), key=lambda kv: -kv[1])
    best, lbest = ranked[0]
    lsecond = ranked[1][1] if len(ranked) > 1 else -math.inf
    m = lbest
    if m == -math.inf:
        return best, lbest, lsecond, np.full((n, L), np.nan), -math.inf
    logp = m + math.log(sum(math.exp(w - m) for w in weights.values()))
    post = np.zeros((n, L))
    for s, w in weights.items():
        for t in range(L):
            post[s[t], t] += math.exp(w - logp)
    return np.array(best), lbest, lsecond, post, logp


def scaled_forward_backward(seq, trans, emis, p0):
    n, L = trans.shape[0], len(seq)
    f = np.zeros((n, L))
    b = np.ones((n, L))
    c = np.zeros(L)
    f[:, 0] = p0 * emis[:, seq[0]]
    c[0] = f[:, 0].sum()
    f[:, 0] /= c[0]
    for t in range(1, L):
        f[:, t] = (trans.T @ f[:, t - 1]) * emis[:, seq[t]]
        c[t] = f[:, t].sum()
        f[:, t] /= c[t]
    for t in range(L - 2, -1, -1):
        b[:, t] = trans @ (emis[:, seq[t + 1]] * b[:, t + 1]) / c[t + 1]
    return f * b, float(np.log(c).sum())


def test_small_models_against_every_path():
    rng = np.random.default_rng(5)
    checked = 0
    for trial in range(120):
        n, m, L = 2 + trial % 2, 2 + trial % 3, 1 + trial % 6
        trans = stochastic(rng, n, n, trial > 60)
        emis = stochastic(rng, n, m, trial % 4 == 0)
        seq = rng.integers(0, m, L)
        p0, kw = trans[0], {}
        if trial % 3 == 0:
            p0 = stochastic(rng, 1, n, trial > 90)[0]
            kw = {"start": p0}
        best, lbest, lsecond, bpost, blogp = brute_force(seq, trans, emis, p0)
        path, logp = sk.hmm_path(seq, trans, emis, **kw)
        post, logq = sk.hmm_posterior(seq, trans, emis, **kw)
        assert path.shape == (L,) and path.dtype == np.int64 and post.shape == (n, L)
        assert isinstance(logp, float) and isinstance(logq, float)
        if blogp == -math.inf:
            assert logp == -math.inf and logq == -math.inf and np.isnan(post).all()
            continue
        if lbest - lsecond > 1e-9:
            assert np.array_equal(path, best), trial
            checked += 1
        assert logp == pytest.approx(lbest, rel=1e-12, abs=1e-12)
        assert logq == pytest.approx(blogp, rel=1e-12, abs=1e-12)
        np.testing.assert_allclose(post, bpost, rtol=0, atol=1e-12)
    assert checked > 90


def test_exact_where_every_probability_is_0_or_1():
    trans = np.array([[0, 1, 0], [0, 0, 1], [1, 0, 0]], float)
    emis = np.array([[1, 0], [0, 1], [1, 0]], float)
    seq = [1, 0, 0, 1, 0, 0, 1]
    path, logp = sk.hmm_path(seq, trans, emis)
    post, logq = sk.hmm_posterior(seq, trans, emis)
    assert path.tolist() == [1, 2, 0, 1, 2, 0, 1] and logp == 0.0 and logq == 0.0
    want = np.zeros((3, 7))
    want[path, np.arange(7)] = 1
    assert np.array_equal(post, want)
    path, logp = sk.hmm_path([0, 0, 1], trans, emis, start=[0, 0, 1])
    assert path.tolist() == [2, 0, 1] and logp == 0.0


@pytest.mark.parametrize("n", [2, 4])
def test_long_sequences_against_scaled_sums(n):
    rng = np.random.default_rng(11 + n)
    trans, emis = stochastic(rng, n, n), stochastic(rng, n, 5)
    seq = rng.integers(0, 5, 4000)
    post, logp = sk.hmm_posterior(seq, trans, emis)
    spost, slogp = scaled_forward_backward(seq, trans, emis, trans[0])
    assert logp == pytest.approx(slogp, rel=1e-12)
    # Log-domain sums carry some ulps of |logp| into every posterior.
    np.testing.assert_allclose(post, spost, rtol=0, atol=1e-12 * abs(slogp))
    assert math.isfinite(logp) and logp < -1000
    path, lpath = sk.hmm_path(seq, trans, emis)
    w = math.log(trans[0, path[0]]) + math.log(emis[path[0], seq[0]])
    for t in range(1, len(seq)):
        w += math.log(trans[path[t - 1], path[t]]) + math.log(emis[path[t], seq[t]])
    assert lpath == pytest.approx(w, rel=1e-12) and lpath <= logp


def test_symbols_start_empty_and_impossible():
    trans = np.array([[0.7, 0.3], [0.4, 0.6]])
    emis = np.array([[0.5, 0.4, 0.1], [0.1, 0.3, 0.6]])
    a = sk.hmm_path([2, 0, 1, 1, 2], trans, emis)
    b = sk.hmm_path(["c", "a", "b", "b", "c"], trans, emis, symbols=["a", "b", "c"])
    c = sk.hmm_path("cabbc", trans, emis, symbols="abc")
    d = sk.hmm_path([30, 10, 20, 20, 30], trans, emis, symbols=[10, 20, 30])
    for r in (b, c, d):
        assert np.array_equal(r.path, a.path) and r.logp == a.logp
    path, logp = sk.hmm_path([], trans, emis)
    assert path.shape == (0,) and logp == 0.0
    post, logp = sk.hmm_posterior([], trans, emis)
    assert post.shape == (2, 0) and logp == 0.0
    e0 = np.array([[0.5, 0.5, 0], [0.2, 0.8, 0]])
    assert sk.hmm_path([0, 2, 1], trans, e0).logp == -math.inf
    post, logp = sk.hmm_posterior([0, 2, 1], trans, e0)
    assert logp == -math.inf and np.isnan(post).all()


@pytest.mark.parametrize("args, kw, reason", [
    (([0, 1], [0.5, 0.5], [[0.5, 0.5], [0.1, 0.9]]), {}, "badTrans"),
    (([0, 1], [[1.5, -0.5], [0.2, 0.8]], [[0.5, 0.5], [0.1, 0.9]]), {}, "badTrans"),
    (([0, 1], [[0.9, 0.1], [0.2, 0.8]], [[0.5, 0.5]]), {}, "badEmis"),
    (([0, 1], [[0.9, 0.1], [0.2, 0.8]], [[np.nan, 1], [0, 1]]), {}, "badEmis"),
    (([0, 2], [[0.9, 0.1], [0.2, 0.8]], [[0.5, 0.5], [0.1, 0.9]]), {}, "badSymbol"),
    (([0, 0.5], [[0.9, 0.1], [0.2, 0.8]], [[0.5, 0.5], [0.1, 0.9]]), {}, "badSymbol"),
    ((["a", "z"], [[0.9, 0.1], [0.2, 0.8]], [[0.5, 0.5], [0.1, 0.9]]), {"symbols": ["a", "b"]}, "badSymbol"),
    (([0, 1], [[0.9, 0.1], [0.2, 0.8]], [[0.5, 0.5], [0.1, 0.9]]), {"symbols": ["a"]}, "badSymbols"),
    (([0, 1], [[0.9, 0.1], [0.2, 0.8]], [[0.5, 0.5], [0.1, 0.9]]), {"start": [1, 0, 0]}, "badStart"),
    (([0, 1], [[0.9, 0.1], [0.2, 0.8]], [[0.5, 0.5], [0.1, 0.9]]), {"start": [2, -1]}, "badStart"),
])
def test_refusals(args, kw, reason):
    for f in (sk.hmm_path, sk.hmm_posterior):
        with pytest.raises(ArgumentError) as e:
            f(*args, **kw)
        assert e.value.identifier == f"hmm_standard_inputs:{reason}"


def test_same_bits_as_the_octave_forms(tmp_path):
    cli, mex = os.environ.get("SNP_OCTAVE_CLI"), os.environ.get("SNP_MEX_DIR")
    if not cli or not mex:
        pytest.skip("no Octave build (SNP_OCTAVE_CLI, SNP_MEX_DIR)")
    rng = np.random.default_rng(23)
    trans, emis = stochastic(rng, 3, 3, True), stochastic(rng, 3, 4)
    seq = rng.integers(0, 4, 300)
    p0 = stochastic(rng, 1, 3)[0]
    mat = lambda a: "[" + ";".join(" ".join(repr(float(v)) for v in row)
                                   for row in np.atleast_2d(a)) + "]"
    script = (f"addpath('{mex}'); T = {mat(trans)}; E = {mat(emis)}; s = {mat(seq + 1)}; "
              f"p0 = {mat(p0)}; [p, l] = hmm_path(s, T, E, 'Start', p0); "
              f"[q, m] = hmm_posterior(s, T, E); "
              "disp(num2hex([p(:); l; q(:); m]));")
    out = subprocess.run([cli, "-q", "-H", "--no-window-system", "--eval", script], check=True,
                         capture_output=True, text=True, cwd=tmp_path, timeout=120).stdout.split()
    got = np.array([struct.unpack(">d", bytes.fromhex(h))[0] for h in out])
    path, logp = sk.hmm_path(seq, trans, emis, start=p0)
    post, logq = sk.hmm_posterior(seq, trans, emis)
    want = np.concatenate([path + 1.0, [logp], post.reshape(-1, order="F"), [logq]])
    assert got.tobytes() == want.tobytes()
