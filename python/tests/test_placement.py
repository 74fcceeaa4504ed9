"""place_individual / place_individuals on simulated studies: locations
recovered within their standard errors, costs that never rise, standard
errors against finite differences of allele_cost, missing genotypes against
the data without them, Dask workers against the serial run and the Octave
forms against these, bit for bit."""
import math
import os
import struct
import subprocess

import numpy as np
import pytest

import snp_kernels as sk
from snp_kernels import ArgumentError


def study(seed, n_snp, n_ind):
    rng = np.random.default_rng(seed)
    coef = dict(A=rng.standard_normal((n_snp, 2)), B=0.5 * rng.standard_normal(n_snp))
    where = rng.uniform(-1, 1, (n_ind, 2))
    f = 1 / (1 + np.exp(-(where @ coef["A"].T + coef["B"])))
    G = (rng.random(f.shape) < f).astype(float) + (rng.random(f.shape) < f)
    return coef, G, where


def cost_at(x, g, coef):
    g = np.asarray(g, float)
    W = (~np.isnan(g)).astype(float).reshape(1, -1)
    P = dict(nSnp=g.size, nDim=2, nPaternal=1, nMaternal=1, isSame=1)
    return float(np.asarray(sk._kernels.allele_cost(np.asarray(x, float).reshape(2, 1),
                                                     np.nan_to_num(g), coef, W, P)).reshape(-1)[0])


def test_recovered_within_standard_errors():
    coef, G, where = study(3, 600, 120)
    X, SE, infos = sk.place_individuals(G, coef)
    assert X.shape == (120, 2) and SE.shape == (120, 2) and len(infos) == 120
    assert all(i.converged for i in infos)
    z = np.abs(X - where) / SE
    assert (z < 2).mean() > 0.88 and (z < 4).mean() > 0.99
    left = [np.linalg.norm(i.covariance, 2) * i.gradient_norm for i in infos]
    assert max(np.array(left) / SE.min(axis=1)) < 1e-6


def test_costs_never_rise():
    coef, G, _ = study(4, 300, 6)
    for g in G:
        for start in ([0, 0], [3, -3], [-6, 6]):
            x, se, info = sk.place_individual(g, coef, start=start)
            assert np.all(np.diff(info.costs) <= 0)
            assert info.costs[0] == cost_at(start, g, coef) and info.cost == cost_at(x, g, coef)
            _, _, info = sk.place_individual(g, coef, parents="two",
                                             start=[start, [-start[0] + 0.1, -start[1] + 0.1]])
            assert np.all(np.diff(info.costs) <= 0)


def test_standard_errors_by_finite_differences():
    coef, G, _ = study(5, 400, 3)
    h = 1e-4
    E = np.eye(2) * h
    for g in G:
        x, se, info = sk.place_individual(g, coef)
        H = np.zeros((2, 2))
        grad = np.zeros(2)
        for a in range(2):
            grad[a] = (cost_at(x + E[a], g, coef) - cost_at(x - E[a], g, coef)) / (2 * h)
            for b in range(2):
                H[a, b] = (cost_at(x + E[a] + E[b], g, coef) - cost_at(x + E[a] - E[b], g, coef)
                           - cost_at(x - E[a] + E[b], g, coef) + cost_at(x - E[a] - E[b], g, coef)) / (4 * h * h)
        assert np.all(np.abs(grad) < 1e-5)
        np.testing.assert_allclose(se, np.sqrt(np.diag(np.linalg.inv(H))), rtol=0, atol=1e-4 * se.max())


def test_missing_genotypes_leave_their_snps_out():
    coef, G, _ = study(6, 200, 1)
    g = G[0].copy()
    miss = [2, 49, 50, 198]
    g[miss] = np.nan
    keep = np.setdiff1d(np.arange(200), miss)
    sub = dict(A=coef["A"][keep], B=coef["B"][keep])
    for parents, start in (("shared", [0.2, 0.1]), ("two", [[0.2, 0.1], [-0.1, 0.3]])):
        a = sk.place_individual(g, coef, parents=parents, start=start)
        b = sk.place_individual(G[0, keep], sub, parents=parents, start=start)
        assert a.x.tobytes() == b.x.tobytes() and a.se.tobytes() == b.se.tobytes()
        assert a.info.costs.tobytes() == b.info.costs.tobytes()


def test_stop_reasons_and_fallbacks():
    coef, G, _ = study(7, 300, 1)
    info = sk.place_individual(G[0], coef, start=[4, 4], max_iter=1).info
    assert info.reason == "iterations" and not info.converged and info.iterations == 1
    info = sk.place_individual(G[0], coef).info
    assert info.reason == "gradient" and info.message.startswith("converged: gradient norm")
    x, se, info = sk.place_individual([2], dict(A=[[1, 2]], B=[0]), max_iter=5)
    assert info.hessian == "singular" and np.isnan(se).all() and info.fallbacks >= 1
    assert "singular" in info.message and np.all(np.diff(info.costs) <= 0)


def test_dask_workers_give_the_serial_bits():
    pytest.importorskip("distributed")
    coef, G, _ = study(9, 250, 9)
    G[1, 6] = np.nan
    X, SE, infos = sk.place_individuals(G, coef)
    Xp, SEp, infop = sk.place_individuals(G, coef, workers=2)
    assert X.tobytes() == Xp.tobytes() and SE.tobytes() == SEp.tobytes()
    assert all(a.costs.tobytes() == b.costs.tobytes() for a, b in zip(infos, infop))
    one = sk.place_individual(G[4], coef)
    assert one.x.tobytes() == X[4].tobytes()
    X2, _, _ = sk.place_individuals(G, coef, parents="two", start=[[0.1, 0.3], [-0.2, 0.1]])
    assert X2.shape == (9, 2, 2)


@pytest.mark.parametrize("call, reason", [
    (lambda: sk.place_individual("ab", dict(A=[[1, 0]], B=[0])), "place_individual:badGenotypes"),
    (lambda: sk.place_individual([0, 1], 3), "place_individual:badCoef"),
    (lambda: sk.place_individual([0, 1], dict(A=[[1, 0]], B=[0])), "place_individual:shapeMismatch"),
    (lambda: sk.place_individual([0], dict(A=[[1, 0]], B=[0]), parents="three"), "place_individual:badOption"),
    (lambda: sk.place_individual([0], dict(A=[[1, 0]], B=[0]), max_iter=-1), "place_individual:badOption"),
    (lambda: sk.place_individual([0], dict(A=[[1, 0]], B=[0]), start=[0, 0, 0]), "place_individual:badStart"),
    (lambda: sk.place_individual([0], dict(A=[[1, 0]], B=[0]), start=[np.nan, 0]), "place_individual:badStart"),
    (lambda: sk.place_individuals([[0]], dict(A=[[1, 0]], B=[0]), workers=0), "place_individuals:badOption"),
    (lambda: sk.place_individuals([[0], [1]], dict(A=[[1, 0]], B=[0]), start=np.zeros((3, 2))),
     "place_individuals:badStart"),
])
def test_refusals(call, reason):
    with pytest.raises(ArgumentError) as e:
        call()
    assert e.value.identifier == reason


def test_same_bits_as_the_octave_forms(tmp_path):
    cli, mex = os.environ.get("SNP_OCTAVE_CLI"), os.environ.get("SNP_MEX_DIR")
    if not cli or not mex:
        pytest.skip("no Octave build (SNP_OCTAVE_CLI, SNP_MEX_DIR)")
    coef, G, _ = study(12, 150, 3)
    G[0, 5] = np.nan
    mat = lambda a: "[" + ";".join(" ".join(repr(float(v)) for v in row) for row in np.atleast_2d(a)) + "]"
    script = (f"addpath('{mex}'); c = struct('A', {mat(coef['A'])}, 'B', {mat(coef['B'].reshape(-1, 1))}); "
              f"G = {mat(G)}; G(G == 3) = NaN; "
              "[X, SE] = place_individuals(G, c); "
              "[X2, SE2] = place_individuals(G, c, 'Parents', 'two', 'Start', [0.3 -0.2; 0.1 0.4]); "
              "disp(num2hex([X(:); SE(:); X2(:); SE2(:)]));")
    G_oct = np.where(np.isnan(G), 3, G)   # written as 3, turned back into NaN there
    script = script.replace(f"G = {mat(G)}", f"G = {mat(G_oct)}")
    out = subprocess.run([cli, "-q", "-H", "--no-window-system", "--eval", script], check=True,
                         capture_output=True, text=True, cwd=tmp_path, timeout=120).stdout.split()
    got = np.array([struct.unpack(">d", bytes.fromhex(h))[0] for h in out])
    X, SE, _ = sk.place_individuals(G, coef)
    X2, SE2, _ = sk.place_individuals(G, coef, parents="two", start=[[0.3, 0.1], [-0.2, 0.4]])
    # Octave's nDim x nInd and nDim x 2 x nInd are the transposes of these.
    want = np.concatenate([X.T.reshape(-1, order="F"), SE.T.reshape(-1, order="F"),
                           np.transpose(X2, (2, 1, 0)).reshape(-1, order="F"),
                           np.transpose(SE2, (2, 1, 0)).reshape(-1, order="F")])
    assert got.tobytes() == want.tobytes()


def test_docstring_examples_run_as_written():
    import doctest
    from snp_kernels import placement, standard_hmm
    for module in (placement, standard_hmm):
        result = doctest.testmod(module)
        assert result.failed == 0 and result.attempted > 0, module.__name__
