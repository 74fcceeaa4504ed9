#!/usr/bin/env bash
# pip install . as a user runs it: a venv of the system interpreter (with
# Debian's setuptools, pybind11 and NumPy), the module built from a copy of
# the tree, then imported and called outside the tree.
set -euo pipefail
src=$1
python=${2:-python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
(cd "$src" && tar cf - CMakeLists.txt pyproject.toml setup.py cmake calls core model hmm files python) |
  (cd "$work/src" && tar xf -)
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install -q --no-build-isolation --no-index "$work/src"
cd "$work"
"$work/venv/bin/python" -c '
import math, snp_kernels as sk
assert sk.allele_cost([0, 0], [0], [[1]], [0], [[[1]]]) == 2 * math.log(2)
P = dict(nSnp=1, nDim=1, nPaternal=1, nMaternal=1, isSame=0)
assert sk.octave.allele_cost([0, 0], 0, dict(A=1, B=0), 1, P)[0, 0] == 2 * math.log(2)
assert "Weighted negative log-likelihood" in sk.allele_cost.__doc__
print("installed:", sk.__file__, sk.__version__)
'
# The installed module gives the bits recorded for the Octave modules.
"$work/venv/bin/python" "$src/python/tests/test_recorded_bits.py" "$src/tests/octave/recorded_bits.txt"
