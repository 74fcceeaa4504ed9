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
# help snp_kernels lists every module and every m-file function.
listed=$(awk '!/^[ \t]*(#|$)/ {print $1}' "$src/calls/registry.txt"
         sed -n -E 's/^([^#[:space:]]+)[.]m[[:space:]]*$/\1/p' "$src/matlab/functions.txt" | grep -v '^snp_kernels$')
check_overview() {  # what: the output of help snp_kernels
  local name
  for name in $listed; do
    grep -q "^ *$name  *- " <<< "$2" || { echo "$1: help snp_kernels does not list $name"; exit 1; }
  done
}
overview="help snp_kernels"
odd="$work/dossier é x"
mkdir -p "$odd"

# The machine's package lists, as Octave names them.
lists=$(octave --eval 'printf ("%s\n%s\n", pkg ("global_list"), pkg ("local_list"))')

echo "== build/mex"
octave --eval "addpath($(oq "$build/mex")); run($(oq "$caller"))"
check_overview build/mex "$(octave --eval "addpath($(oq "$build/mex")); $overview")"

echo "== cmake --install"
cmake --install "$build" --prefix "$odd/installed" >/dev/null
octave --eval "addpath($(oq "$odd/installed")); run($(oq "$caller"))"
check_overview "cmake --install" "$(octave --eval "addpath($(oq "$odd/installed")); $overview")"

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
check_overview build_modules "$(octave --eval "addpath($(oq "$odd/built ü")); $overview")"

echo "== Octave package"
"$src/package/make_dist.sh" "$odd/dist" >/dev/null
tarball=$(ls "$odd"/dist/*.tar.gz)
mkdir -p "$odd/pkg"
# A private HOME, prefix and package lists: the user's own stay untouched.
pkgenv="pkg prefix $(oq "$odd/pkg/inst") $(oq "$odd/pkg/arch"); pkg local_list $(oq "$odd/pkg/local_list"); pkg global_list $(oq "$odd/pkg/global_list");"
mkdir -p "$work/home" "$work/pkgrun"
pkg_octave() { (cd "$work/pkgrun" && HOME="$work/home" octave --eval "$pkgenv $1"); }
pkg_octave "pkg install -local $(oq "$tarball"); pkg load snp_kernels; run($(oq "$caller"))"
check_overview "Octave package" "$(pkg_octave "pkg load snp_kernels; $overview")"
# pkg test runs the %!test blocks of every help file and function.
tested=$(pkg_octave "pkg test snp_kernels" 2>&1)
printf '%s\n' "$tested" | grep -E '^ +(PASS|FAIL) '
pass=$(printf '%s\n' "$tested" | sed -n -E 's/^ +PASS +([0-9]+)$/\1/p')
fails=$(printf '%s\n' "$tested" | sed -n -E 's/^ +FAIL +([0-9]+)$/\1/p')
[ "${fails:-x}" = 0 ] && [ "${pass:-0}" -ge 30 ] || { echo "pkg test snp_kernels:"; printf '%s\n' "$tested"; exit 1; }
for name in $listed; do
  grep -q "/$name.m \.* *pass" <<< "$tested" || { echo "pkg test ran no tests of $name"; exit 1; }
done
# demo shows a module's demonstration.
shown=$(pkg_octave "pkg load snp_kernels; demo bits_slice" 2>&1)
grep -q "bits_slice example 1" <<< "$shown" && grep -q "1  0  1  1  0  0  0  0  1" <<< "$shown" ||
  { echo "demo bits_slice:"; printf '%s\n' "$shown"; exit 1; }

# The private lists hold the package; the machine's name nothing of ours
# (other runs may change them meanwhile, so only our own traces count).
grep -qF "$odd/pkg/inst" "$odd/pkg/local_list" || { echo "the private package list lacks the package"; exit 1; }
while read -r list; do
  if [ -f "$list" ] && grep -qaF "$work" "$list"; then
    echo "the package list $list names this test's folder"; exit 1
  fi
done <<< "$lists"
echo "all install paths work"
