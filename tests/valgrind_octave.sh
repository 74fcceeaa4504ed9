#!/usr/bin/env bash
# The Octave suite under valgrind's memcheck, one octave-cli per test file,
# against the built modules: no invalid read or write, no use of an
# uninitialised value, in the real host. (Leaks are the stand-in host's
# business: Octave keeps memory of its own at exit.) About 50 times slower
# than the plain run, so not part of the test command.
# Usage: tests/valgrind_octave.sh [MEX_DIR]   (default build/mex)
set -u
cd "$(dirname "$0")/.."
mex=${1:-build/mex}
command -v valgrind >/dev/null || { echo "valgrind not installed"; exit 1; }
[ -d "$mex" ] || { echo "no modules in $mex: build first"; exit 1; }
jobs=${VALGRIND_JOBS:-$(nproc 2>/dev/null || echo 2)}
logs=$(mktemp -d)
ls tests/octave/*_test.m | xargs -P "$jobs" -I{} sh -c '
  f={}; b=$(basename "$f" .m)
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=no \
    octave-cli -q -H --no-window-system --eval \
    "addpath(\"$0\"); addpath(\"tests/octave\"); [n, m] = test(\"$f\"); printf(\"%d of %d passed\\n\", n, m); exit(n != m || m == 0);" \
    >"$1/$b.log" 2>&1
  echo $? >"$1/$b.rc"' "$mex" "$logs"
status=0
for rc in "$logs"/*.rc; do
  b=$(basename "$rc" .rc)
  if [ "$(cat "$rc")" = 0 ]; then
    echo "clean: $b ($(grep -E 'passed$' "$logs/$b.log" | tail -n 1))"
  else
    echo "NOT CLEAN: $b"
    grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|ERROR)|passed$' "$logs/$b.log" | head -n 20
    status=1
  fi
done
rm -rf "$logs"
exit $status
