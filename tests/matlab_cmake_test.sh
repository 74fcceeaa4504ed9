#!/usr/bin/env bash
# The CMake MATLAB build, run as a MATLAB user runs it, against the stand-in
# MATLAB (tests/matlab_stand_in) laid out as an installation: CMake's own
# FindMatlab finds it, the modules build with warnings as errors (the
# stand-in's header and version source are not warning-clean, as a
# vendor's need not be), install beside their help files and Contents.m,
# export only their entry points, and load and pass the refusal tables from
# the install folder.
# Usage: matlab_cmake_test.sh SOURCE_DIR STAND_IN_LIB_DIR REFUSAL_TEST_BINARY
set -euo pipefail
src=$1
libs=$2
refusals=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

root="$work/MATLAB/R2023a"
mkdir -p "$root/bin/glnxa64"
cp -r "$src/tests/matlab_stand_in/root/." "$root/"
cp "$libs"/lib*.so "$root/bin/glnxa64/"
# The launcher CMake asks for the version, and the suffix query.
cat >"$root/bin/matlab" <<'SH'
#!/bin/sh
while [ $# -gt 0 ]; do
  if [ "$1" = "-logfile" ]; then printf "\nans =\n\n    '9.14.0.2206163 (R2023a)'\n\n" >"$2"; fi
  shift
done
SH
printf '#!/bin/sh\necho mexa64\n' >"$root/bin/mexext"
chmod +x "$root/bin/matlab" "$root/bin/mexext"

echo "== configure and build (warnings as errors)"
if ! cmake -S "$src" -B "$work/build" -DMatlab_ROOT_DIR="$root" -DSNP_OCTAVE=OFF -DSNP_TESTS=OFF \
     -DSNP_BENCH=OFF -DSNP_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"; exit 1
fi
grep "MATLAB modules:" "$work/configure.log"
if ! cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1; then
  grep -E "error|warning" "$work/build.log" | head -20; exit 1
fi

echo "== install"
prefix="$work/installed"
cmake --install "$work/build" --prefix "$prefix" >/dev/null
status=0
modules=$(grep -v '^[[:space:]]*\(#\|$\)' "$src/calls/registry.txt" | awk '{print $1 " " $3}')
while read -r name help; do
  [ -f "$prefix/$name.mexa64" ] || { echo "missing: $name.mexa64"; status=1; }
  cmp -s "$src/$help" "$prefix/$name.m" || { echo "missing or different: $name.m"; status=1; }
done <<<"$modules"
cmp -s "$src/matlab/Contents.m" "$prefix/Contents.m" || { echo "missing or different: Contents.m"; status=1; }
ls "$prefix"

echo "== exports and runtime versions"
"$src/tests/exports_test.sh" "$prefix" || status=1
"$src/tests/runtime_versions_test.sh" "$prefix" || status=1

echo "== the refusal tables, modules loaded from the install folder"
SNP_MATLAB_MEX_DIR="$prefix" "$refusals" --gtest_brief=1 || status=1
exit $status
