#!/usr/bin/env bash
# Every way a user gets the modules works and gives the same functions with
# their help: the CMake build folder build/mex, the CMake install folder, matlab/build_modules.m (run from a
# copy of the project and into a folder whose names hold a blank and a
# non-ASCII letter), and the Octave package written by `make dist` and
# installed with pkg into a private prefix with private package lists. The
# machine's own package lists must be left as they were.
# Usage: install_paths_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
octave() { octave-cli -q -H --no-window-system "$@"; }
# A path as an Octave single-quoted string.
oq() { printf "'%s'" "${1//\'/\'\'}"; }
caller="$src/tests/octave/call_each_module.m"
odd="$work/dossier é x"
mkdir -p "$odd"

# The machine's package lists, as Octave names them.
lists=$(octave --eval 'printf ("%s\n%s\n", pkg ("global_list"), pkg ("local_list"))')

echo "== build/mex"
octave --eval "addpath($(oq "$build/mex")); run($(oq "$caller"))"

echo "== cmake --install"
cmake --install "$build" --prefix "$odd/installed" >/dev/null
octave --eval "addpath($(oq "$odd/installed")); run($(oq "$caller"))"

echo "== matlab/build_modules.m"
copy="$odd/projet à copier"
mkdir -p "$copy"
areas=$(awk '!/^[ \t]*(#|$)/ {gsub(",", " ", $2); print $2}' "$src/calls/registry.txt" | tr ' ' '\n' | sort -u)
for d in matlab calls mex cmake $areas; do
  [ -d "$src/$d" ] && cp -R "$src/$d" "$copy/"
done
rm -f "$copy"/matlab/*.mex
octave --eval "addpath($(oq "$copy/matlab")); build_modules($(oq "$odd/built ü")); addpath($(oq "$odd/built ü")); run($(oq "$caller"))" \
  | grep -v '^build_modules:'

echo "== Octave package"
"$src/package/make_dist.sh" "$odd/dist" >/dev/null
tarball=$(ls "$odd"/dist/*.tar.gz)
mkdir -p "$odd/pkg"
octave --eval "pkg prefix $(oq "$odd/pkg/inst") $(oq "$odd/pkg/arch"); pkg local_list $(oq "$odd/pkg/local_list"); pkg global_list $(oq "$odd/pkg/global_list"); pkg install -local $(oq "$tarball"); pkg load snp_kernels; run($(oq "$caller"))"

# The private lists hold the package; the machine's name nothing of ours
# (other runs may change them meanwhile, so only our own traces count).
grep -qF "$odd/pkg/inst" "$odd/pkg/local_list" || { echo "the private package list lacks the package"; exit 1; }
while read -r list; do
  if [ -f "$list" ] && grep -qaF "$work" "$list"; then
    echo "the package list $list names this test's folder"; exit 1
  fi
done <<< "$lists"
echo "all install paths work"
