"""The same random problems solved by the Octave modules (the MEX forms and
the Octave-native ones) and by the Python module, through its Octave forms (snp_kernels.octave) and through the top
level (0-based indices, one row per position): every result has the same
bits (the Octave side writes its inputs and results as raw bytes, see
octave_problems.m), and text_dump writes the same bytes."""
import os
import pathlib
import subprocess

import numpy as np
import pytest

import snp_kernels
from conftest import same_bits
from registry_columns import REGISTRY

HERE = pathlib.Path(__file__).resolve().parent
DTYPES = {"double": np.float64, "uint8": np.uint8, "char": np.uint8}


FORM_DIRS = {"mex": "SNP_MEX_DIR", "native": "SNP_OCT_DIR"}


def octave(form):
    cli, modules = os.environ.get("SNP_OCTAVE_CLI"), os.environ.get(FORM_DIRS[form])
    if not cli or not modules:
        pytest.skip(f"no Octave build (SNP_OCTAVE_CLI, {FORM_DIRS[form]})")
    return cli, modules


def load(path):
    words = pathlib.Path(f"{path}.shape").read_text().split()
    data = np.fromfile(f"{path}.bin", dtype=DTYPES[words[0]])
    if words[0] == "char":
        return data.tobytes().decode()
    return data.reshape([int(w) for w in words[1:]], order="F")


def read_case(d):
    module, nargout = (d / "call.txt").read_text().split()
    ins, outs = {}, {}
    for shape in sorted(d.glob("*.shape")):
        tag = shape.name[:-len(".shape")]
        kind, _, field = tag.partition(".")
        table = ins if kind.startswith("in") else outs
        key = int(kind[2:] if kind.startswith("in") else kind[3:])
        value = load(d / tag)
        if field:
            table.setdefault(key, {})[field] = value
        else:
            table[key] = value
    return module, int(nargout), [ins[i] for i in sorted(ins)], [outs[i] for i in sorted(outs)]


@pytest.fixture(scope="module", params=sorted(FORM_DIRS))
def problems(request, tmp_path_factory):
    cli, modules = octave(request.param)
    folder = tmp_path_factory.mktemp(f"octave_problems_{request.param}")
    tests_octave = pathlib.Path(os.environ.get("SNP_SOURCE_DIR", HERE.parents[1])) / "tests" / "octave"
    script = (f"addpath('{modules}'); addpath('{HERE}'); addpath('{tests_octave}'); "
              f"octave_problems('{folder}');")
    subprocess.run([cli, "-q", "-H", "--no-window-system", "--eval", script], check=True,
                   cwd=folder, timeout=300)
    cases = [read_case(d) for d in sorted(folder.glob("case_*"))]
    assert len(cases) > 30
    return folder, cases


def solve(folder, module, nargout, ins, tmp_path):
    f = getattr(snp_kernels.octave, module)
    if module in ("text_slice", "text_to_bits", "text_size", "bed_info", "bed_slice", "vcf_slice"):
        ins = [str(folder / ins[0])] + ins[1:]
    if module == "text_dump":
        ins = [ins[0], str(tmp_path / "mine.txt"), ins[2]]
    if module in ("allele_slope", "hmm_smooth", "hmm_decode"):
        out = f(*ins, nargout=nargout)
    else:
        out = f(*ins)
    if module == "vcf_slice":
        out = out[0]  # the names are compared by the module's own tests
    return list(out) if isinstance(out, tuple) else ([] if out is None else [out])


def zero_based(index):
    return np.trunc(np.asarray(index, dtype=np.float64)).astype(np.int64).ravel() - 1


def solve_top_level(folder, module, nargout, ins, tmp_path):
    """The case through the top level, its results in the Octave shapes."""
    sk = snp_kernels
    if module == "lse_combine":
        if len(ins) == 1:
            return [np.array([[sk.lse_combine(ins[0])]])]
        return [np.asfortranarray(sk.lse_combine(*ins))]
    if module in ("allele_cost", "allele_slope"):
        X, G, coef, W, P = ins
        n_pat, n_mat = int(P["nPaternal"].ravel()[0]), int(P["nMaternal"].ravel()[0])
        W3 = W.reshape(n_pat, n_mat, -1, order="F").transpose(2, 0, 1)
        args = (X.T, G, coef["A"], coef["B"], W3)
        same = bool(P["isSame"].ravel()[0])
        if module == "allele_cost":
            return [np.array([[sk.allele_cost(*args, same=same)]])]
        g, H = sk.allele_slope(*args, same=same)
        return [g.reshape(-1, 1), H]
    if module in ("hmm_smooth", "hmm_decode"):
        Em, St, Ev, n, T = ins[:5]
        n = int(n.ravel()[0])
        St3 = St.reshape(n, -1, n).transpose(1, 0, 2)
        log_domain = len(ins) > 5 and bool(ins[5].ravel()[0])
        if module == "hmm_decode":
            path, score = sk.hmm_decode(Em.T, St3, Ev, log_domain=log_domain)
            return [path.astype(np.float64).reshape(1, -1), np.array([[score]])]
        out = sk.hmm_smooth(Em.T, St3, Ev, log_domain=log_domain, tables=nargout > 2)
        outs = [out[0].T, np.array([[out[1]]])] + [t.T for t in out[2:]]
        return [np.asfortranarray(a) for a in outs[:nargout]]
    if module == "text_slice":
        return [sk.text_slice(folder / ins[0], zero_based(ins[1]), zero_based(ins[2]))]
    if module == "text_to_bits":
        packed, rows, cols = sk.text_to_bits(folder / ins[0])
        return [packed, np.array([[float(rows)]]), np.array([[float(cols)]])]
    if module == "text_size":
        rows, cols = sk.text_size(folder / ins[0])
        return [np.array([[float(rows)]]), np.array([[float(cols)]])]
    if module == "bits_slice":
        return [sk.bits_slice(ins[0], zero_based(ins[1]), zero_based(ins[2]))]
    if module == "text_dump":
        sk.text_dump(ins[0], tmp_path / "mine.txt", ins[2])
        return []
    if module == "bed_info":
        samples, snps = sk.bed_info(folder / ins[0])
        return [np.array([[float(samples)]]), np.array([[float(snps)]])]
    if module == "bed_slice":
        return [sk.bed_slice(folder / ins[0], zero_based(ins[1]), zero_based(ins[2]), *ins[3:])]
    if module == "vcf_slice":
        return [sk.vcf_slice(folder / ins[0], zero_based(ins[1]), zero_based(ins[2]), *ins[3:])[0]]
    raise AssertionError(f"no top-level form for {module}")


def test_every_module_is_compared(problems):
    _, cases = problems
    assert {c[0] for c in cases} == set(REGISTRY)


@pytest.mark.parametrize("form", [solve, solve_top_level], ids=["octave", "top_level"])
def test_results_have_the_octave_bits(problems, tmp_path, form):
    folder, cases = problems
    differ = []
    for k, (module, nargout, ins, outs) in enumerate(cases, 1):
        mine = form(folder, module, nargout, ins, tmp_path)
        if module == "text_dump":
            if (tmp_path / "mine.txt").read_bytes() != (folder / "table.txt").read_bytes():
                differ.append(f"case {k} text_dump: other bytes")
            continue
        assert len(mine) == len(outs), f"case {k} {module}"
        for j, (a, b) in enumerate(zip(mine, outs), 1):
            if not same_bits(a, b):
                differ.append(f"case {k} {module} output {j}")
    assert not differ, "\n".join(differ)
