# The extension of the Python module: its adapters (python/src) and the
# host-free kernels, compiled with the flags that keep every result to the
# bit (no contraction into FMA, no fast-math).
import glob
import subprocess

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

sources = sorted(glob.glob("python/src/*.cpp"))
for area in ("core", "model", "hmm", "files"):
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
    ext_modules=[Pybind11Extension(
        "snp_kernels._kernels", sources, include_dirs=["."], cxx_std=17,
        define_macros=macros, libraries=libraries,
        extra_compile_args=["-O2", "-ffp-contract=off", "-fno-fast-math", "-fvisibility=hidden"])],
    cmdclass={"build_ext": build_ext},
)
