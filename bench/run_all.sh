#!/usr/bin/env bash
# Builds in Release and times every module against its peers in one run.
# Reports only: a benchmark never fails the test command.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSNP_TESTS=OFF >/dev/null || exit 1
cmake --build build-bench -j "$jobs" >/dev/null || exit 1
only=${BENCH:-}
for f in bench/*_bench.m; do
  name=$(basename "$f" .m)
  [ -n "$only" ] && [[ "$name" != *"$only"* ]] && continue
  echo "== $name"
  octave-cli -q -H --no-window-system --eval \
    "addpath('build-bench/oct'); addpath('bench'); $name" || echo "($name did not finish)"
done
for exe in build-bench/bench/*_bench; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  [ -n "$only" ] && [[ "$name" != *"$only"* ]] && continue
  echo "== $name"
  "$exe" --benchmark_counters_tabular=true || echo "($name did not finish)"
done
