"""The refusal tables of tests/refusal_tables (format in README.txt there),
read by the Python module's Octave forms (snp_kernels.octave) as well:
every row's call with each of its values gives what the row says, a result
or the module's own error (an snp_kernels error, identifier
"<module>:<reason>" and the message without its trailing newline).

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
import os
import pathlib
import re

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
# The calls that take nargout (their Octave form looks at it) and where
# each module reads a double array (and Python converts): registry columns.
from registry_columns import DOUBLE_SLOTS, TAKES_NARGOUT  # noqa: E402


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


def table_lines(word):
    """The "WORD ... | ..." lines of every table, split at the bars."""
    lines = []
    for path in sorted(TABLES.glob("*.table")):
        for raw in path.read_text().splitlines():
            if raw.startswith(word + " "):
                lines.append([p.strip() for p in raw[len(word) + 1:].split("|")])
    return lines


def matrix_of(body, dtype=np.float64):
    rows = [[float(w) for w in r.split()] for r in body.strip()[1:-1].split(";")]
    if rows == [[]]:
        return np.zeros((0, 0), dtype)
    return np.array(rows, dtype)


def field_of(text):
    rows, x, cols = text.partition("x")
    return np.zeros((int(rows), int(cols))) if x else float(text)


def arg_of(text, folder):
    """An argument of a call line (README.txt of the tables)."""
    if text.startswith("'") and text.endswith("'") and len(text) >= 2:
        return text[1:-1]
    if text.startswith("file "):
        return str(folder / text[5:].strip())
    if text.startswith("struct "):
        return {k: field_of(v) for k, _, v in (w.partition("=") for w in text[7:].split())}
    if text.startswith("uint8 "):
        return matrix_of(text[6:], np.uint8)
    if text.startswith("["):
        return matrix_of(text)
    return float(text)


CALLS = {parts[0]: parts[1:] for parts in table_lines("call")}


def unescape(text):
    """A fixture's content: \\n a line end, \\t a tab, \\xHH any byte."""
    return re.sub(r"\\(n|t|x[0-9a-fA-F]{2})",
                  lambda m: {"n": "\n", "t": "\t"}.get(m[1]) or chr(int(m[1][1:], 16)), text)


FIXTURES = {parts[0]: unescape(parts[1]) for parts in table_lines("fixture")}


def base_call(base, folder):
    """(arguments, nargout) of the table's call line for the base."""
    nout, *args = CALLS[base]
    return [arg_of(a, folder) for a in args], int(nout)


def place(args, target, value):
    args = [dict(a) if isinstance(a, dict) else a for a in args]
    pos, _, field = target.partition(".")
    if field:
        args[int(pos) - 1][field] = value
    else:
        args[int(pos) - 1] = value
    return args


def call(name, args, nargout):
    f = getattr(snp_kernels.octave, name)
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
        want = nargout if name in TAKES_NARGOUT else None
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
    kinds = {c.__name__ for c in vars(snp_kernels.errors).values()
             if isinstance(c, type) and issubclass(c, snp_kernels.SnpKernelsError)}
    if cls not in kinds or not (identifier or "").startswith(name + ":"):
        return f"gave {got}"
    reason = REASONS.get((name, expected))
    if identifier != f"{name}:{reason}":
        return f"identifier {identifier}, the table of {name} gives {reason}"
    return "" if message == expected.rstrip("\n") else f"message {message!r}"


def read_reasons():
    """(module, message) -> reason, from the modules' own failure tables as
    the build writes them out."""
    path = os.environ.get("SNP_FAILURE_REASONS")
    assert path and os.path.isfile(path), "SNP_FAILURE_REASONS names no file"
    reasons = {}
    for line in pathlib.Path(path).read_text().splitlines():
        module, reason, message = line.split("\t")
        reasons[(module, message)] = reason
    return reasons


REASONS = read_reasons()
CASES = read_tables()
MODULES = sorted({b.split("/")[0] for _, b, _, _, _ in CASES})


def test_tables_cover_every_module():
    assert MODULES == sorted(DOUBLE_SLOTS)
    assert {b for _, b, _, _, _ in CASES} <= set(CALLS)
    assert FIXTURES  # the file modules' calls read them


@pytest.mark.parametrize("base", sorted(CALLS))
def test_base_call(base, tmp_path):
    """Each base call as the tables give it does what its own input count's
    row says (a result, or the refusal the rows then vary around)."""
    for name, content in FIXTURES.items():
        (tmp_path / name).write_text(content)
    args, nout = base_call(base, tmp_path)
    name = base.split("/")[0]
    rows = [e for _, b, t, label, e in CASES if b == base and t == "inputs" and int(label) == len(args)]
    assert rows, f"no inputs row of {len(args)} for {base}"
    assert check(name, args, nout if name in TAKES_NARGOUT else None, rows[0]) == ""


@pytest.mark.parametrize("module", MODULES)
def test_refusal_table(module, tmp_path):
    for name, content in FIXTURES.items():
        (tmp_path / name).write_text(content)
    problems, ran = [], 0
    for where, base, target, label, expected in CASES:
        name = base.split("/")[0]
        if name != module or label in NO_COUNTERPART:
            continue
        args, nout = base_call(base, tmp_path)
        nargout = nout if name in TAKES_NARGOUT else None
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
