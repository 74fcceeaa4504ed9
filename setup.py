# The extension of the Python module: its host (python/src), the modules'
# contracts (calls/) and the kernel areas the registry names, compiled with
# the flags that keep every result to the bit (cmake/numeric_flags.txt).
# The version and the list of modules are the ones CMake reads.
import glob
import os
import re
import subprocess

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

here = os.path.dirname(os.path.abspath(__file__))


def registry():
    """(name, areas, outputs column) of each line of calls/registry.txt."""
    rows = []
    with open(os.path.join(here, "calls", "registry.txt")) as f:
        for line in f:
            words = line.split()
            if words and not words[0].startswith("#"):
                rows.append((words[0], words[1].split(","), words[3]))
    return rows


def version():
    with open(os.path.join(here, "CMakeLists.txt")) as f:
        return re.search(r"project\(snp_kernels VERSION ([0-9.]+)", f.read()).group(1)


def numeric_flags():
    with open(os.path.join(here, "cmake", "numeric_flags.txt")) as f:
        return f.readline().split()


def python_calls_header():
    """The header CMake writes as generated/snp_python_calls.h."""
    text = "// Generated from calls/registry.txt.\n#pragma once\n"
    calls = "#define SNP_PYTHON_CALLS"
    for name, _, outputs in registry():
        text += f'#include "calls/{name}.h"\n'
        nargout = outputs.startswith("nargout=")
        calls += f" \\\n  SNP_PYTHON_CALL({name}, {'true' if nargout else 'false'}, {outputs.split('=')[-1]})"
    return text + calls + "\n"


class build_with_registry(build_ext):
    def build_extensions(self):
        generated = os.path.join(self.build_temp, "generated")
        os.makedirs(generated, exist_ok=True)
        with open(os.path.join(generated, "snp_python_calls.h"), "w") as f:
            f.write(python_calls_header())
        for ext in self.extensions:
            ext.include_dirs.append(generated)
        super().build_extensions()


areas = []
for _, module_areas, _ in registry():
    areas += [a for a in module_areas if a not in areas]
sources = sorted(glob.glob("python/src/*.cpp"))
for area in areas:
    sources += sorted(glob.glob(f"{area}/*.cpp"))

# vcf_slice reads VCF/BCF through htslib where it is installed (pkg-config
# knows it); without it vcf_slice refuses every call.
macros, libraries = [], []
try:
    if subprocess.run(["pkg-config", "--exists", "htslib"]).returncode == 0:
        macros, libraries = [("SNP_HAVE_HTSLIB", None)], ["hts"]
except OSError:
    pass

setup(
    version=version(),
    ext_modules=[Pybind11Extension(
        "snp_kernels._kernels", sources, include_dirs=["."], cxx_std=17,
        define_macros=macros, libraries=libraries,
        extra_compile_args=["-O2", *numeric_flags(), "-fvisibility=hidden"])],
    cmdclass={"build_ext": build_with_registry},
)
