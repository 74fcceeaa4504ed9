"""The numeric rules a Python user can see: which NaN comes out of a
log-sum, NaN Viterbi scores, NaN posteriors where no path is possible, and
the thread count of a call (SNP_THREADS), which changes no bit."""
import os

import numpy as np

from snp_kernels import octave as sk  # the Octave forms of the rules

ST = np.array([[1., 0, 0, 1], [0, 1, 1, 0]])


def bits(x):
    return np.ascontiguousarray(x, dtype=np.float64).view(np.uint64)


def nan_with(payload, negative=False):
    b = np.uint64(0x7FF8000000000000 | payload | (1 << 63 if negative else 0))
    return np.array([b], dtype=np.uint64).view(np.float64)[0]


def test_two_nans_give_the_second_argument_s_on_every_length():
    first, second = nan_with(0x7A2), nan_with(0x12345, negative=True)
    for n in range(1, 10):
        x, y = np.full((1, n), first), np.full((1, n), second)
        assert (bits(sk.lse_combine(x, y)) == bits(second)).all()
        assert (bits(sk.lse_combine(y, x)) == bits(first)).all()
        assert (bits(sk.lse_combine(x, np.ones((1, n)))) == bits(first)).all()
        assert (bits(sk.lse_combine(x, float(second))) == bits(second)).all()


def test_a_nan_that_reaches_the_viterbi_score_makes_it_nan():
    em = np.array([[np.nan, 2, 3], [1, 1, 1]])
    ev = np.array([[0.9, 0.1], [0.9, 0.1]])
    path, score = sk.hmm_decode(em, ST, ev, 2, 3)
    assert np.isnan(score[0, 0])
    # The path is the one a zero probability in place of the NaN gives.
    em0 = em.copy()
    em0[0, 0] = 0
    path0, score0 = sk.hmm_decode(em0, ST, ev, 2, 3)
    np.testing.assert_array_equal(path, path0)
    assert np.isfinite(score0[0, 0])


def test_no_possible_path_gives_nan_posteriors():
    em = np.array([[.9, .2, .8], [.1, .8, .2]])
    post, logZ = sk.hmm_smooth(em, ST, np.array([[0., 0], [.9, .1]]), 2, 3, nargout=2)
    assert logZ[0, 0] == -np.finfo(float).max
    assert np.isnan(post).all()
    post, logZ = sk.hmm_smooth(em, ST, np.array([[.9, .1], [.9, .1]]), 2, 3, nargout=2)
    np.testing.assert_allclose(post.sum(axis=0), 1, atol=1e-12)


def test_thread_count_changes_no_bit(monkeypatch):
    # 40 states: the passes on threads; 67: each step's states split too,
    # and Viterbi's.
    rng = np.random.default_rng(5)
    for n, T in ((40, 70), (67, 300)):
        em = rng.uniform(0.02, 1, (n, T))
        st = rng.choice([0., 1, 2, -1], (n, 2 * n))
        ev = rng.uniform(0.02, 1, (T - 1, 2))
        em[3, 4] = nan_with(0x7A2)
        results = []
        for threads in ("1", "2", "3", str(os.cpu_count() or 1)):
            monkeypatch.setenv("SNP_THREADS", threads)
            results.append(sk.hmm_smooth(em, st, ev, n, T, nargout=4)
                           + sk.hmm_decode(em, st, ev, n, T, nargout=2))
        for r in results[1:]:
            for got, want in zip(r, results[0]):
                assert (bits(got) == bits(want)).all()
