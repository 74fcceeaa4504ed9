"""The same random problems solved by the Octave modules and by the Python
module: every result has the same bits (the Octave side writes its inputs
and results as raw bytes, see octave_problems.m), and text_dump writes the
same bytes."""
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


def octave():
    cli, mex = os.environ.get("SNP_OCTAVE_CLI"), os.environ.get("SNP_MEX_DIR")
    if not cli or not mex:
        pytest.skip("no Octave build (SNP_OCTAVE_CLI, SNP_MEX_DIR)")
    return cli, mex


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


@pytest.fixture(scope="module")
def problems(tmp_path_factory):
    cli, mex = octave()
    folder = tmp_path_factory.mktemp("octave_problems")
    tests_octave = pathlib.Path(os.environ.get("SNP_SOURCE_DIR", HERE.parents[1])) / "tests" / "octave"
    script = (f"addpath('{mex}'); addpath('{HERE}'); addpath('{tests_octave}'); "
              f"octave_problems('{folder}');")
    subprocess.run([cli, "-q", "-H", "--no-window-system", "--eval", script], check=True,
                   cwd=folder, timeout=300)
    cases = [read_case(d) for d in sorted(folder.glob("case_*"))]
    assert len(cases) > 30
    return folder, cases


def solve(folder, module, nargout, ins, tmp_path):
    f = getattr(snp_kernels, module)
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


def test_every_module_is_compared(problems):
    _, cases = problems
    assert {c[0] for c in cases} == set(REGISTRY)


def test_results_have_the_octave_bits(problems, tmp_path):
    folder, cases = problems
    differ = []
    for k, (module, nargout, ins, outs) in enumerate(cases, 1):
        mine = solve(folder, module, nargout, ins, tmp_path)
        if module == "text_dump":
            if (tmp_path / "mine.txt").read_bytes() != (folder / "table.txt").read_bytes():
                differ.append(f"case {k} text_dump: other bytes")
            continue
        assert len(mine) == len(outs), f"case {k} {module}"
        for j, (a, b) in enumerate(zip(mine, outs), 1):
            if not same_bits(a, b):
                differ.append(f"case {k} {module} output {j}")
    assert not differ, "\n".join(differ)
