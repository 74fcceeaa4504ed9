#!/usr/bin/env bash
# Every way a user gets the modules works and gives the same functions with
# their help: the CMake install folder, matlab/build_modules.m, and the
# Octave package written by `make dist` and installed with pkg.
# Usage: install_paths_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
octave() { octave-cli -q -H --no-window-system "$@"; }
caller="$src/tests/octave/call_each_module.m"

echo "== cmake --install"
cmake --install "$build" --prefix "$work/installed" >/dev/null
octave --eval "addpath('$work/installed'); run('$caller')"

echo "== matlab/build_modules.m"
octave --eval "addpath('$src/matlab'); build_modules('$work/built'); addpath('$work/built'); run('$caller')" \
  | grep -v '^build_modules:'

echo "== Octave package"
"$src/package/make_dist.sh" "$work/dist" >/dev/null
tarball=$(ls "$work"/dist/*.tar.gz)
mkdir -p "$work/pkg"
octave --eval "pkg prefix $work/pkg/inst $work/pkg/arch; pkg local_list $work/pkg/list; pkg install $tarball; pkg load snp_kernels; run('$caller')"
echo "all install paths work"
