"""The top level as a NumPy user meets it: result types and shapes, 0-based
indices in every form (checked against NumPy's own indexing of the same
table), the orientation of the genotype and HMM inputs (against closed
forms and finite differences), the axis folds of lse_combine (against the
fold of each slice alone), signatures and the version."""
import ast
import inspect
import math
import pathlib
import re

import numpy as np
import pytest

import snp_kernels as sk
from conftest import REPO, same_bits

TABLE = np.array([[16, 2, 3, 13, 7], [5, 11, 10, 8, 0], [9, 7, 6, 12, -1], [4, 14, 15, 1, 2.5],
                  [0.5, 1e300, -0.0, 3, 4], [1, 2, 3, 4, 5], [6, 7, 8, 9, 10]])
EM = np.array([[0.9, 0.1], [0.2, 0.8], [0.8, 0.2]])          # T x n
ST = np.array([np.eye(2), 1 - np.eye(2)])                      # kind 0 stays, kind 1 switches
EV = np.array([[0.9, 0.1], [0.9, 0.1]])


@pytest.fixture
def table_file(tmp_path):
    f = tmp_path / "m.txt"
    sk.text_dump(TABLE, f, "%.17g ")
    return f


def test_version_is_the_project_version():
    pyproject = (REPO / "pyproject.toml").read_text()
    cmake = (REPO / "CMakeLists.txt").read_text()
    static = re.search(r'^version = "([^"]+)"', pyproject, re.M)
    assert static is None or static.group(1) == sk.__version__
    assert re.search(r"project\(snp_kernels VERSION ([0-9.]+)", cmake).group(1) == sk.__version__


def test_results_have_python_types_and_numpy_shapes(table_file):
    g, H = sk.allele_slope([0, 0], [2], [[1]], [0], np.ones((1, 1, 1)))
    post, logZ = sk.hmm_smooth(EM, ST, EV)
    tables = sk.hmm_smooth(EM, ST, EV, tables=True)
    path, score = sk.hmm_decode(EM, ST, EV)
    bits = table_file.with_name("b.txt")
    bits.write_text("1 0 1\n0 1 1\n")
    packed, R, C = sk.text_to_bits(bits)
    cases = [
        (sk.lse_combine([1, 2, 3]), float, ()),
        (sk.lse_combine(0, 0), float, ()),
        (sk.allele_cost([0, 0], [0], [[1]], [0], np.ones((1, 1, 1))), float, ()),
        (g, np.ndarray, (2,)), (H, np.ndarray, (2, 2)),
        (sk.allele_slope([0, 0], [2], [[1]], [0], np.ones((1, 1, 1)), hessian=False),
         np.ndarray, (2,)),
        (post, np.ndarray, (3, 2)), (logZ, float, ()),
        (tables.alpha, np.ndarray, (3, 2)), (tables.beta, np.ndarray, (3, 2)),
        (path, np.ndarray, (3,)), (score, float, ()),
        (sk.text_slice(table_file, [0, 2], 1), np.ndarray, (2, 1)),
        (packed, np.ndarray, (2, 1)), (R, int, ()), (C, int, ()),
        (sk.bits_slice(packed, 1, [0, 2]), np.ndarray, (1, 2)),
    ]
    for value, kind, shape in cases:
        assert type(value) is kind and np.shape(value) == shape, (value, kind, shape)
    assert path.dtype.kind == "i"
    assert f"{logZ:.4f}" == "-2.5333" and f"{score:.4f}" == "-2.8418"
    assert (R, C) == (2, 3) and list(range(R)) == [0, 1]


# Index forms, with the NumPy index they stand for.
ROW_FORMS = [
    (3, [3]), ([0, 2, 6], [0, 2, 6]), (np.array([1, 1, 4], np.int32), [1, 1, 4]),
    (np.array([5], np.uint8), [5]), (range(2, 6), [2, 3, 4, 5]), (range(0, 7, 3), [0, 3, 6]),
    (slice(1, 4), [1, 2, 3]), (slice(0, 7, 2), [0, 2, 4, 6]), (slice(4), [0, 1, 2, 3]),
    ([True, False, True, False, False, False, True], [0, 2, 6]),
    (np.array([False, True, True]), [1, 2]),       # shorter than the table
    ([], []), (np.zeros(0, np.int64), []), ((0, 0, 1), [0, 0, 1]),
]


@pytest.mark.parametrize("rows,want", ROW_FORMS)
def test_text_slice_indices_are_numpy_positions(table_file, rows, want):
    cols = [0, 0, 2, 4]
    got = sk.text_slice(table_file, rows, cols)
    assert same_bits(np.asfortranarray(got), np.asfortranarray(TABLE[np.ix_(want, cols)]))
    if all(c < 5 for c in want):     # the same form as columns
        got = sk.text_slice(table_file, [6, 6], rows)
        assert same_bits(np.asfortranarray(got), np.asfortranarray(TABLE[np.ix_([6, 6], want)]))


def packed_of(bits):
    return np.packbits(bits, axis=1, bitorder="little")


BITS = (np.arange(5 * 19).reshape(5, 19) * 7919 % 5 < 2).astype(np.uint8)


@pytest.mark.parametrize("rows,cols", [
    ([4, 0, 0, 2], [18, 0, 8, 8, 3]), (slice(None), range(19)), (range(4, -1, -1), slice(0, 19, 5)),
    (np.array([True, False, True, True, False]), [True] * 3 + [False] * 15 + [True]),
    (2, slice(-3, None)),                     # the last three of the 24 packed columns
    (slice(None, None, -2), [1]), ([], [0]), ([1], []),
])
def test_bits_slice_indices_are_numpy_positions(rows, cols):
    P = packed_of(BITS)
    full = np.unpackbits(P, axis=1, bitorder="little")       # 5 x 24, padding included
    r = np.arange(5)[rows] if isinstance(rows, slice) else np.flatnonzero(rows) \
        if np.asarray(rows).dtype == bool else np.atleast_1d(np.asarray(rows, dtype=np.intp))
    c = np.arange(24)[cols] if isinstance(cols, slice) else np.flatnonzero(cols) \
        if np.asarray(cols).dtype == bool else np.asarray(list(cols), dtype=np.intp)
    got = sk.bits_slice(P, rows, cols)
    assert got.dtype == np.uint8
    np.testing.assert_array_equal(got, full[np.ix_(r, c)])


@pytest.mark.parametrize("call,error,identifier", [
    (lambda f: sk.text_slice(f, [2, 1], [0]), sk.ArgumentError, "text_slice:notIncreasing"),
    (lambda f: sk.text_slice(f, [-1], [0]), sk.ArgumentError, "text_slice:rowIndexOutOfRange"),
    (lambda f: sk.text_slice(f, [7], [0]), sk.ArgumentError, "text_slice:rowIndexOutOfRange"),
    (lambda f: sk.text_slice(f, [0], [5]), sk.ArgumentError, "text_slice:columnIndexOutOfRange"),
    (lambda f: sk.text_slice(f, [0.0], [0]), TypeError, "text_slice:indexNotInteger"),
    (lambda f: sk.text_slice(f, True, [0]), TypeError, "text_slice:indexNotInteger"),
    (lambda f: sk.text_slice(f, ["0"], [0]), TypeError, "text_slice:indexNotInteger"),
    (lambda f: sk.text_slice(f, slice(None), [0]), sk.ArgumentError, "text_slice:openSlice"),
    (lambda f: sk.text_slice(f, slice(-2, 3), [0]), sk.ArgumentError, "text_slice:openSlice"),
    (lambda f: sk.text_slice(f, [0], [2**63 - 1]), sk.ArgumentError, "text_slice:columnIndexOutOfRange"),
    (lambda f: sk.bits_slice(packed_of(BITS), [5], [0]), sk.ArgumentError, "bits_slice:indexOutOfRange"),
    (lambda f: sk.bits_slice(packed_of(BITS), [-1], [0]), sk.ArgumentError, "bits_slice:indexOutOfRange"),
    (lambda f: sk.bits_slice(packed_of(BITS), [0], [24]), sk.ArgumentError, "bits_slice:indexOutOfRange"),
    (lambda f: sk.bits_slice(BITS.astype(float), [0], [0]), sk.ArgumentError, "bits_slice:notUint8"),
])
def test_index_refusals(table_file, call, error, identifier):
    with pytest.raises(error) as e:
        call(table_file)
    assert isinstance(e.value, sk.SnpKernelsError)
    assert e.value.identifier == identifier
    assert not str(e.value).endswith("\n")


def test_an_empty_selection_opens_no_file(tmp_path):
    got = sk.text_slice(tmp_path / "absent.txt", [], range(3))
    assert got.shape == (0, 3)


def closed_form_cost(X, G, A, B, W, same):
    """The objective written out in NumPy: genotype 0 and 2 by the marginal
    weights, genotype 1 by the pair weights."""
    n_snp, n_pat, n_mat = W.shape
    X = np.asarray(X, dtype=float).reshape(-1, A.shape[1])
    pat = X[:n_pat]
    mat = X[:n_pat] if same else X[n_pat:]
    total = 0.0
    for i in range(n_snp):
        fp = 1 / (1 + np.exp(-(pat @ A[i] + B[i])))
        fm = 1 / (1 + np.exp(-(mat @ A[i] + B[i])))
        t = int(G[i])
        if t == 0:
            total += -(W[i].sum(1) @ np.log(1 - fp)) - (W[i].sum(0) @ np.log(1 - fm))
        elif t == 2:
            total += -(W[i].sum(1) @ np.log(fp)) - (W[i].sum(0) @ np.log(fm))
        else:
            one = np.outer(1 - fp, fm) + np.outer(fp, 1 - fm)
            total += -(W[i] * np.log(one)).sum()
    return total


def genotype_problem(seed, n_snp, n_dim, n_pat, n_mat, same):
    rng = np.random.default_rng(seed)
    n_cols = n_pat if same else n_pat + n_mat
    X = rng.standard_normal((n_cols, n_dim)) * 0.5
    G = rng.integers(0, 3, n_snp)
    A, B = rng.standard_normal((n_snp, n_dim)), rng.standard_normal(n_snp)
    W = rng.random((n_snp, n_pat, n_mat))
    return X, G, A, B, W


SHAPES = [(40, 2, 2, 3, False), (25, 3, 3, 1, False), (30, 2, 2, 2, True), (1, 1, 1, 1, False)]


@pytest.mark.parametrize("shape", SHAPES)
def test_allele_cost_is_the_closed_form(shape):
    X, G, A, B, W = genotype_problem(5, *shape)
    same = shape[-1]
    got = sk.allele_cost(X, G, A, B, W, same=same)
    assert got == pytest.approx(closed_form_cost(X, G, A, B, W, same), rel=1e-12)


@pytest.mark.parametrize("shape", SHAPES)
def test_allele_slope_is_the_derivative_of_allele_cost(shape):
    X, G, A, B, W = genotype_problem(9, *shape)
    n_snp, n_dim, n_pat, n_mat, same = shape
    g, H = sk.allele_slope(X, G, A, B, W, same=same)
    assert same_bits(sk.allele_slope(X, G, A, B, W, same=same, hessian=False), g)
    # Each candidate slot's coordinates in X's row order; with same=True the
    # maternal slots read the paternal rows, so d/dX sums both slots.
    slots = g.reshape(-1, n_dim)
    dX = slots[:n_pat] + slots[n_pat:] if same else slots
    h = 1e-6
    for c in range(X.shape[0]):
        for d in range(n_dim):
            up, down = X.copy(), X.copy()
            up[c, d] += h
            down[c, d] -= h
            fd = (sk.allele_cost(up, G, A, B, W, same=same)
                  - sk.allele_cost(down, G, A, B, W, same=same)) / (2 * h)
            assert dX[c, d] == pytest.approx(fd, rel=1e-6, abs=1e-6)
    if not same:
        # The Hessian is the derivative of the gradient, in the same order.
        for k in range(g.size):
            up, down = X.copy().ravel(), X.copy().ravel()
            up[k] += h
            down[k] -= h
            fd = (sk.allele_slope(up.reshape(X.shape), G, A, B, W, hessian=False)
                  - sk.allele_slope(down.reshape(X.shape), G, A, B, W, hessian=False)) / (2 * h)
            np.testing.assert_allclose(H[:, k], fd, rtol=1e-5, atol=1e-5)


def test_a_newton_step_keeps_the_shape_of_x():
    X, G, A, B, W = genotype_problem(3, 200, 2, 1, 1, False)
    x = np.zeros(4)
    for _ in range(3):
        g, H = sk.allele_slope(x, G, A, B, W)
        x = x - np.linalg.solve(H, g)
        assert x.shape == (4,)
    assert np.isfinite(sk.allele_cost(x, G, A, B, W))


@pytest.mark.parametrize("W,detail", [(np.ones((1, 1)), "W must be"), (np.ones(1), "W must be")])
def test_genotype_shapes_are_refused_with_the_module_message(W, detail):
    with pytest.raises(sk.ArgumentError) as e:
        sk.allele_cost([0, 0], [0], [[1]], [0], W)
    assert (str(e.value), e.value.identifier) == ("Input is not feasible", "allele_cost:notFeasible")
    assert e.value.detail.startswith(detail)


def all_paths(Em, St, Ev):
    """Every state path of a small model scored by brute force: the
    posteriors, the log-likelihood, the best path and its score."""
    T, n = Em.shape
    K = St.shape[0]
    best, best_score, logs = None, -np.inf, {}
    for k in range(n ** T):
        path = [(k // n ** t) % n for t in range(T)]
        s = math.log(1 / n) + math.log(Em[0, path[0]])
        for t in range(1, T):
            a, b = path[t - 1], path[t]
            s += sum(St[q, a, b] * math.log(Ev[t - 1, q]) for q in range(K) if St[q, a, b] > 0)
            s += math.log(Em[t, b])
        logs[tuple(path)] = s
        if s > best_score:
            best, best_score = path, s
    total = np.logaddexp.reduce(list(logs.values()))
    post = np.zeros((T, n))
    for path, s in logs.items():
        for t, state in enumerate(path):
            post[t, state] += math.exp(s - total)
    return post, total, np.array(best), best_score


@pytest.mark.parametrize("seed,n,T,K", [(1, 2, 3, 2), (2, 3, 4, 2), (3, 2, 5, 4), (4, 3, 3, 4)])
def test_hmm_tables_have_one_row_per_position(seed, n, T, K):
    rng = np.random.default_rng(seed)
    Em, St, Ev = rng.random((T, n)) + 0.05, rng.random((K, n, n)), rng.random((T - 1, K)) + 0.05
    St[St < 0.3] = 0
    post, logZ, path, score = all_paths(Em, St, Ev)
    got = sk.hmm_smooth(Em, St, Ev, tables=True)
    np.testing.assert_allclose(got.posterior, post, rtol=1e-10)
    assert got.log_likelihood == pytest.approx(logZ, rel=1e-12)
    decoded = sk.hmm_decode(Em, St, Ev)
    np.testing.assert_array_equal(decoded.path, path)
    assert decoded.score == pytest.approx(score, rel=1e-12)
    logged = sk.hmm_decode(np.log(Em), St, np.log(Ev), log_domain=True)
    np.testing.assert_array_equal(logged.path, path)
    # The forward and backward tables meet in the log-likelihood at every t.
    for t in range(T):
        assert np.logaddexp.reduce(got.alpha[t] + got.beta[t]) == pytest.approx(logZ, rel=1e-10)


def test_no_states_decode_to_minus_one():
    path, score = sk.hmm_decode(np.zeros((3, 0)), np.zeros((2, 0, 0)), np.ones((2, 2)))
    np.testing.assert_array_equal(path, [-1, -1, -1])
    assert score == -np.finfo(float).max


@pytest.mark.parametrize("Em,St,detail", [
    (EM.ravel(), ST, "Em must be"), (EM, ST[0], "St must be"), (EM, np.ones((2, 3, 3)), "St must be"),
])
def test_hmm_shapes_are_refused_with_the_module_message(Em, St, detail):
    with pytest.raises(sk.ArgumentError) as e:
        sk.hmm_smooth(Em, St, EV)
    assert e.value.identifier == "hmm_smooth:dimensionMismatch"
    assert str(e.value) == "Input parameter dimension mismatch."
    assert e.value.detail.startswith(detail)


def exact_fold(values):
    """The one-input fold of a 1-d slice, as the Octave form folds it."""
    return sk.octave.lse_combine(np.ascontiguousarray(values, dtype=np.float64).reshape(1, -1))[0, 0]


def adversarial(shape, seed):
    rng = np.random.default_rng(seed)
    x = rng.standard_normal(shape) * 10.0 ** rng.integers(-3, 4, shape)
    flat = x.reshape(-1)
    flat[::7] = -np.inf
    flat[3::11] = np.nan
    flat[5::13] = -np.finfo(float).max
    flat[2::17] = 0.0
    return x


@pytest.mark.parametrize("shape,axis", [
    ((5, 300), 0), ((5, 300), 1), ((300, 5), 0), ((300, 5), -1), ((4, 6, 7), 1), ((4, 6, 7), (0, 2)),
    ((4, 6, 7), (2, 0)), ((3, 0), 0), ((3, 0), 1), ((0, 4), 1), ((7,), 0), ((2, 3, 4), (0, 1, 2)),
])
def test_axis_folds_give_the_fold_of_each_slice(shape, axis):
    x = adversarial(shape, sum(shape) + 1)
    got = sk.lse_combine(x, axis=axis)
    axes = (axis,) if isinstance(axis, int) else axis
    axes = tuple(a % len(shape) for a in axes)
    kept = [d for d in range(len(shape)) if d not in axes]
    moved = np.moveaxis(x, axes, range(len(shape) - len(axes), len(shape)))
    kept_shape = [shape[d] for d in kept]
    slices = moved.reshape(int(np.prod(kept_shape)), int(np.prod([shape[a] for a in axes])))
    want = np.array([exact_fold(s) for s in slices]).reshape(kept_shape)
    assert got.shape == want.shape
    assert got.tobytes() == want.tobytes()


def test_fold_of_everything_is_in_c_order():
    x = adversarial((6, 5), 3)
    assert sk.lse_combine(x) == exact_fold(x.ravel()) or math.isnan(exact_fold(x.ravel()))
    assert np.float64(sk.lse_combine(x)).tobytes() == np.float64(exact_fold(x.ravel())).tobytes()
    assert sk.lse_combine([]) == -np.finfo(float).max


@pytest.mark.parametrize("xs,ys", [((3, 4), (3, 4)), ((3, 4), ()), ((3, 4), (4,)), ((3, 1), (1, 4)),
                                   ((), (5,)), ((2, 3, 4), (3, 1))])
def test_pairs_broadcast_with_each_elements_own_step(xs, ys):
    x, y = adversarial(xs, 1), adversarial(ys, 2) + 0.5
    got = sk.lse_combine(x, y)
    bx, by = np.broadcast_arrays(x, y)
    want = np.array([sk.octave.lse_combine(a, b)[0, 0] for a, b in zip(bx.ravel(), by.ravel())])
    assert np.shape(got) == bx.shape
    assert np.asarray(got, dtype=float).tobytes() == want.reshape(bx.shape).tobytes()


def test_pairs_that_do_not_broadcast():
    with pytest.raises(sk.ArgumentError) as e:
        sk.lse_combine(np.zeros((2, 3)), np.zeros(4))
    assert e.value.identifier == "lse_combine:notFeasible"
    with pytest.raises(TypeError):
        sk.lse_combine([1, 2], [3, 4], axis=0)


# The top level's calls with their parameters (name, kind, default).
SIGNATURES = {
    "lse_combine": "x, y=None, *, axis=None",
    "allele_cost": "X, G, A, B, W, *, same=False",
    "allele_slope": "X, G, A, B, W, *, same=False, hessian=True",
    "hmm_smooth": "Em, St, Ev, *, log_domain=False, tables=False",
    "hmm_decode": "Em, St, Ev, *, log_domain=False",
    "text_slice": "file, rows, cols",
    "text_to_bits": "file",
    "bits_slice": "packed, rows, cols",
    "text_dump": "M, file, fmt",
}


def plain_signature(f):
    sig = inspect.signature(f)
    return str(sig.replace(parameters=[p.replace(annotation=p.empty) for p in sig.parameters.values()],
                           return_annotation=sig.empty))[1:-1]


@pytest.mark.parametrize("name", sorted(SIGNATURES))
def test_signatures(name):
    f = getattr(sk, name)
    assert plain_signature(f) == SIGNATURES[name]
    assert f.__doc__ and name in sk.__all__
    with pytest.raises(TypeError):
        f()


def test_stubs_of_the_extension_match_it():
    """Every function of the extension's stub exists with the parameters the
    extension reports (its own signature line), and nothing is left out."""
    stub = ast.parse((pathlib.Path(sk.__file__).parent / "_kernels.pyi").read_text())
    stubbed, variables = {}, set()
    for node in stub.body:
        if isinstance(node, ast.AnnAssign):
            variables.add(node.target.id)
        if isinstance(node, ast.FunctionDef):
            a = node.args
            names = [p.arg for p in a.args] + (["*" + a.vararg.arg] if a.vararg else []) + \
                [p.arg for p in a.kwonlyargs]
            stubbed.setdefault(node.name, set()).add(tuple(names))
    public = {n for n in dir(sk._kernels) if not n.startswith("_")}
    functions = {n for n in public if callable(getattr(sk._kernels, n))}
    assert set(stubbed) == functions and variables == public - functions
    for name in functions:
        line = getattr(sk._kernels, name).__doc__.splitlines()[0]
        params = re.match(rf"{name}\((.*)\) ->", line).group(1)
        names = tuple(p.split(":")[0].strip() for p in params.split(",") if p.strip())
        assert stubbed[name] == {names}, name


@pytest.mark.parametrize("area", ["log_sum", "genotype_model", "hmm", "matrix_files"])
def test_help_examples_run_as_shown(area, tmp_path, monkeypatch):
    import doctest
    import importlib
    monkeypatch.chdir(tmp_path)
    module = importlib.import_module(f"snp_kernels.{area}")
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted > 0 and result.failed == 0


# Inputs of 2^31 elements that take no memory (broadcast): refused on the
# shape, before the top level copies anything, with the module's identifier;
# and a copy the top level makes that NumPy cannot allocate, as the
# module's OutOfMemory. Run under a 3 GiB address-space limit, where any
# copy of these fails.
LIMITED = r'''
import resource, numpy as np, snp_kernels as sk
resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))
B = np.broadcast_to(np.float64(0.5), (2**31,))
I = np.broadcast_to(np.int64(1), (2**31,))
P = np.zeros((1, 1), np.uint8)
cases = [
    (lambda: sk.lse_combine(B), "ArgumentError lse_combine:tooLarge"),
    (lambda: sk.lse_combine(B.reshape(2**16, 2**15)), "ArgumentError lse_combine:tooLarge"),
    (lambda: sk.lse_combine([1.0], B), "ArgumentError lse_combine:tooLarge"),
    (lambda: sk.lse_combine(B[:2**16].reshape(-1, 1), B[:2**15]), "ArgumentError lse_combine:tooLarge"),
    (lambda: sk.text_slice("absent.txt", I, [0]), "ArgumentError text_slice:tooLarge"),
    (lambda: sk.text_slice("absent.txt", [0], range(2**31)), "ArgumentError text_slice:tooLarge"),
    (lambda: sk.bits_slice(P, [0], I), "ArgumentError bits_slice:tooLarge"),
    (lambda: sk.allele_cost(B, [0], [[1]], [0], np.ones((1, 1, 1))), "ArgumentError allele_cost:notFeasible"),
    (lambda: sk.allele_slope([0, 0], [0], [[1]], [0], np.broadcast_to(1.0, (2**31, 1, 1))),
     "ArgumentError allele_slope:notFeasible"),
    (lambda: sk.hmm_smooth(B.reshape(-1, 1), np.ones((2, 1, 1)), np.ones((1, 2))),
     "ArgumentError hmm_smooth:tooLarge"),
    (lambda: sk.hmm_decode(np.ones((1, 1)), np.broadcast_to(1.0, (2**31, 1, 1)), np.ones((0, 2))),
     "ArgumentError hmm_decode:dimensionMismatch"),
    (lambda: sk.lse_combine(np.broadcast_to(0.5, (2**15, 2**15))), "OutOfMemory lse_combine:outOfMemory"),
]
for call, want in cases:
    try:
        call()
        print("returned")
    except Exception as e:
        print(type(e).__name__, e.identifier)
'''


def test_sizes_refused_before_the_top_level_copies():
    import subprocess
    import sys
    out = subprocess.run([sys.executable, "-c", LIMITED], capture_output=True, text=True,
                         timeout=300)
    want = re.findall(r'"((?:ArgumentError|OutOfMemory) [a-z_]+:[A-Za-z]+)"\)', LIMITED)
    assert len(want) == 12
    assert out.stdout.splitlines() == want, out.stderr


def test_text_size_gives_the_extents_numpy_reads(tmp_path):
    if not hasattr(sk._kernels, "text_size"):
        pytest.skip("the extension has no text_size")
    f = tmp_path / "t.txt"
    f.write_text("# a comment\n1 2 3\n4 5 6\n# another\n7 8 9\n0 1 2\n")
    rows, cols = sk.text_size(f)
    assert (rows, cols) == np.loadtxt(f).shape and type(rows) is int
    assert sk.text_size(tmp_path / "empty.txt" if (tmp_path / "empty.txt").write_text("") == 0
                        else f) == (0, 0)
