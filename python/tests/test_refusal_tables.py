"""The refusal tables of tests/refusal_tables (format in README.txt there),
read by the Python module as well: every row's call with each of its values
gives what the row says, a result or the module's own error (its exception
class, identifier "<module>:<reason>" and exact message).

Python's side of the table's values: a dict is a struct, a str a char
array. Three rules differ from Octave, by design:
  - numeric classes that float64 holds exactly (int32, single, logical,
    uint8, and their empties) are converted where a double array is read:
    such a call must behave exactly as the call with the float64 value;
  - NumPy has no sparse arrays and Python no struct arrays of two
    elements: "sparse", "sparse([])" and "x2" have no counterpart;
  - only the calls whose Octave form looks at the number of requested
    outputs take nargout; "outputs" rows of the others have no counterpart.
"""
import math
import pathlib

import numpy as np
import pytest

import snp_kernels
from conftest import REPO, outcome, same_outcome

TABLES = REPO / "tests" / "refusal_tables"

GROUPS = {
    "classes": "int32 single logical uint8 complex sparse cell struct handle char".split(),
    "empties": ["int32([])", "single([])", "logical([])", "uint8([])", "complex([])",
                "sparse([])", "{}", "struct([])", "''", "[]", "zeros(0,3)", "ones(3,0)"],
    "numbers": "NaN Inf -Inf 0.5 -1 2^31 1e300".split(),
    "outsized": ["zeros(2^31,0)", "zeros(0,2^31)"],
}
CONVERTED = {"int32", "single", "logical", "uint8",
             "int32([])", "single([])", "logical([])", "uint8([])"}
NO_COUNTERPART = {"sparse", "sparse([])", "x2"}
NARGOUT = {"allele_slope": 2, "hmm_smooth": 4, "hmm_decode": 2}
# Where the module reads a double array (and Python converts).
DOUBLE_SLOTS = {
    "lse_combine": {"1", "2"}, "allele_cost": {"1", "2", "4", "3.A", "3.B"},
    "allele_slope": {"1", "2", "4", "3.A", "3.B"}, "hmm_smooth": {"1", "2", "3"},
    "hmm_decode": {"1", "2", "3"}, "bits_slice": {"2", "3"}, "text_slice": {"2", "3"},
    "text_dump": {"1"}, "text_to_bits": set(),
}


def expand(names):
    out = []
    for n in names:
        out.extend(GROUPS[n[1:]] if n.startswith("@") else [n])
    return out


def read_tables():
    """(where, base, target, label, expected) for every value of every row."""
    cases = []
    for path in sorted(TABLES.glob("*.table")):
        bases = []
        for k, raw in enumerate(path.read_text().splitlines(), 1):
            line = raw.strip()
            if not line or line.startswith("#") or line.split(" ", 1)[0] in ("call", "fixture"):
                continue
            if line.startswith("=="):
                bases = line[2:].split()
                continue
            parts = [p.strip() for p in line.split("|")]
            assert len(parts) == 3 and bases, f"bad row {path.name}:{k}"
            for base in bases:
                for target in parts[0].split():
                    for label in expand(parts[1].split()):
                        cases.append((f"{path.name}:{k}", base, target, label, parts[2]))
    return cases


def value_of(label, folder):
    values = {
        "int32": np.int32(1), "single": np.float32(1), "logical": True, "uint8": np.uint8(1),
        "complex": 1 + 2j, "cell": [object()], "struct": {"a": 1}, "handle": math.sin,
        "char": str(folder / "no_such_folder" / "absent.txt"),
        "int32([])": np.zeros((0, 0), np.int32), "single([])": np.zeros((0, 0), np.float32),
        "logical([])": np.zeros((0, 0), bool), "uint8([])": np.zeros((0, 0), np.uint8),
        "complex([])": np.zeros((0, 0), complex), "{}": np.empty((0, 0), object),
        "struct([])": {}, "x0": {}, "''": "", "[]": np.zeros((0, 0)),
        "zeros(0,3)": np.zeros((0, 3)), "ones(3,0)": np.ones((3, 0)),
        "zeros(2,2,2)": np.zeros((2, 2, 2), order="F"),
        "zeros(2^31,0)": np.zeros((2**31, 0)), "zeros(0,2^31)": np.zeros((0, 2**31)),
        "NaN": math.nan, "Inf": math.inf, "-Inf": -math.inf, "2^31": 2.0**31,
    }
    return values[label] if label in values else float(label)


NEGATIVE = [np.zeros((0, 0)), 1.0, dict(A=np.zeros((1, 0)), B=0.0), 1.0,
            dict(nSnp=1, nDim=0, nPaternal=-1, nMaternal=-1, isSame=0)]


def base_call(base, folder):
    P = dict(nSnp=1, nDim=1, nPaternal=1, nMaternal=1, isSame=0)
    C = dict(A=1.0, B=0.0)
    hmm = [np.array([[0.2, 0.5], [0.8, 0.5]]),
           np.hstack([np.eye(2), 1 - np.eye(2)]), np.array([[0.9, 0.1]]), 2.0, 2.0, 0.0]
    return {
        "lse_combine": [np.array([[0., 1, 2]]), np.array([[3., 4, 5]])],
        "lse_combine/one": [np.array([[0., 1, 2]])],
        "allele_cost": [np.array([[0., 0]]), 1.0, C, 1.0, P],
        "allele_slope": [np.array([[0., 0]]), 1.0, C, 1.0, P],
        # nDim 0 and two negative candidate counts whose product is the one weight.
        "allele_cost/negative": NEGATIVE, "allele_slope/negative": NEGATIVE,
        "hmm_smooth": hmm, "hmm_decode": hmm,
        "bits_slice": [np.array([[13, 1], [5, 0]], np.uint8), np.array([[1., 2]]),
                       np.array([[1., 9, 16]])],
        "text_slice": [str(folder / "numbers.txt"), np.array([[1., 2]]), np.array([[1., 3]])],
        "text_to_bits": [str(folder / "bits.txt")],
        "text_dump": [np.array([[1., 2], [3, 4]]), str(folder / "out.txt"), " %d"],
    }[base]


def place(args, target, value):
    args = [dict(a) if isinstance(a, dict) else a for a in args]
    pos, _, field = target.partition(".")
    if field:
        args[int(pos) - 1][field] = value
    else:
        args[int(pos) - 1] = value
    return args


def call(name, args, nargout):
    f = getattr(snp_kernels, name)
    return f(*args, nargout=nargout) if nargout is not None else f(*args)


def check(name, args, nargout, expected):
    """Empty when the call gives what the table expects, else what it gave."""
    got = outcome(lambda: call(name, args, nargout))
    if expected == "result" or expected.startswith("fills "):
        fills = nargout if expected == "result" else int(expected.split()[1])
        if nargout is not None and nargout > fills:
            # Octave's host complains of the unset output; Python refuses nargout.
            return "" if got[:2] == ("error", "TypeError") else f"gave {got}"
        if got[0] != "ok":
            return f"gave {got}"
        result = got[1]
        want = NARGOUT.get(name) and nargout
        # The HMM calls compute nothing for no output; allele_slope still
        # gives its gradient, as Octave's ans.
        if expected == "fills 0" or (want == 0 and name.startswith("hmm")) or name == "text_dump":
            return "" if result is None else f"gave {result!r}"
        if want and want > 1:
            return "" if isinstance(result, tuple) and len(result) == want else f"gave {result!r}"
        return "" if result is not None else "gave None"
    if got[0] != "error":
        return f"returned {got[1]!r}"
    _, cls, identifier, message = got
    kinds = (snp_kernels.ArgumentError.__name__, snp_kernels.FileError.__name__)
    if cls not in kinds or not (identifier or "").startswith(name + ":"):
        return f"gave {got}"
    return "" if message.rstrip("\n") == expected else f"message {message!r}"


CASES = read_tables()
MODULES = sorted({b.split("/")[0] for _, b, _, _, _ in CASES})


def test_tables_cover_every_module():
    assert MODULES == sorted(DOUBLE_SLOTS)


@pytest.mark.parametrize("module", MODULES)
def test_refusal_table(module, tmp_path):
    (tmp_path / "numbers.txt").write_text("1 2 3\n4 5 6\n7 8 9\n")
    (tmp_path / "bits.txt").write_text("1 0 1\n0 1 1\n")
    problems, ran = [], 0
    for where, base, target, label, expected in CASES:
        name = base.split("/")[0]
        if name != module or label in NO_COUNTERPART:
            continue
        args = base_call(base, tmp_path)
        nargout = NARGOUT.get(name)
        if target == "inputs":
            args = (args + [1.0, 1.0, 1.0])[:int(label)]
        elif target == "outputs":
            if nargout is None:
                continue
            nargout = int(label)
        else:
            value = value_of(label, tmp_path)
            if label in CONVERTED and target in DOUBLE_SLOTS[name]:
                # Converted once: the call behaves as with the float64 value.
                as_double = np.asarray(value, dtype=np.float64)
                a = outcome(lambda: call(name, place(args, target, value), nargout))
                b = outcome(lambda: call(name, place(args, target, as_double), nargout))
                ran += 1
                if not same_outcome(a, b):
                    problems.append(f"{where} {base} {target} = {label}: {a} but float64 gives {b}")
                continue
            args = place(args, target, value)
        ran += 1
        p = check(name, args, nargout, expected)
        if p:
            problems.append(f"{where} {base} {target} = {label}: expected {expected!r}, {p}")
    assert ran > 20
    assert not problems, f"{len(problems)} rows failed:\n" + "\n".join(problems)
