"""The Python module's lists are the registry's: the calls the extension
defines (in the registry's order), the package's exports (top level and
Octave forms), and the extension's type stubs (the top level's own source
carries its annotations)."""
import ast

import snp_kernels as sk
from snp_kernels import _kernels
from conftest import REPO
from registry_columns import REGISTRY, TAKES_NARGOUT


def stub_functions(path):
    tree = ast.parse(path.read_text())
    names = {n.name for n in ast.walk(tree) if isinstance(n, ast.FunctionDef)}
    names |= {a.asname or a.name for n in ast.walk(tree) if isinstance(n, ast.ImportFrom)
              for a in n.names}
    return names


def test_the_extension_defines_the_registry_calls_in_order():
    assert list(_kernels.CALLS) == list(REGISTRY)
    for name in REGISTRY:
        assert callable(getattr(sk, name)) and name in sk.__all__
        assert callable(getattr(sk.octave, name)) and name in sk.octave.__all__


def test_the_stubs_name_every_call():
    missing = set(REGISTRY) - stub_functions(REPO / "python" / "snp_kernels" / "_kernels.pyi")
    assert not missing, f"_kernels.pyi lacks {sorted(missing)}"
    for name in REGISTRY:
        # Annotated in the package's own source, which type checkers read.
        assert getattr(sk, name).__module__.startswith("snp_kernels."), name
        assert getattr(sk, name).__annotations__, name


def test_nargout_is_a_keyword_exactly_of_the_calls_that_take_it():
    for name, (takes, outputs, _) in REGISTRY.items():
        doc_first = getattr(sk.octave, name).__doc__.splitlines()[0]
        assert ("nargout" in doc_first) == takes, name
        assert (name in TAKES_NARGOUT) == takes
