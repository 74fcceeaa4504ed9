#!/usr/bin/env bash
# The Octave suite under valgrind's memcheck, one octave-cli per test file,
# against the built modules: no invalid read or write, no use of an
# uninitialised value, in the real host; and no block lost that was
# allocated during a module's call (a frame in Octave's call_mex, or in the
# native form's entry: the module's own, or a host call it made). Octave's
# own leaks elsewhere are left out. About 50 times slower than the plain
# run, so not part of the test command.
# Usage: tests/valgrind_octave.sh [MODULE_DIR]   (default build/mex; build/oct
# for the Octave-native forms)
set -u
cd "$(dirname "$0")/.."
modules=${1:-build/mex}
command -v valgrind >/dev/null || { echo "valgrind not installed"; exit 1; }
[ -d "$modules" ] || { echo "no modules in $modules: build first"; exit 1; }
jobs=${VALGRIND_JOBS:-$(nproc 2>/dev/null || echo 2)}
# What the suite reads from its build, as CTest hands it: the warning probe
# of the same form, and the failure reasons.
build=$(dirname "$modules")
if ls "$modules"/*.oct >/dev/null 2>&1; then probe=probe_native; else probe=probe; fi
export SNP_PROBE_DIR=${SNP_PROBE_DIR:-$build/tests/$probe}
export SNP_FAILURE_REASONS=${SNP_FAILURE_REASONS:-$build/generated/failure_reasons.txt}
logs=$(mktemp -d)
ls tests/octave/*_test.m | xargs -P "$jobs" -I{} sh -c '
  f={}; b=$(basename "$f" .m)
  valgrind --tool=memcheck --error-exitcode=99 --keep-debuginfo=yes --suppressions=tests/valgrind_octave.supp --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=none --num-callers=50 \
    octave-cli -q -H --no-window-system --eval \
    "addpath(\"$0\"); addpath(\"tests/octave\"); [n, m] = test(\"$f\"); printf(\"%d of %d passed\\n\", n, m); exit(n != m || m == 0);" \
    >"$1/$b.log" 2>&1
  rc=$?
  # A lost block allocated under a module call is a leak of that call
  # (--keep-debuginfo: Octave unloads an .oct file before the leak report,
  # and its frames would show as ???).
  if ! awk "
    /are (definitely|indirectly) lost in loss record/ { rec = \$0; inrec = 1; ours = 0; next }
    inrec && /call_mex|snp::octave_host::/ { ours = 1 }
    inrec && /^==[0-9]+== *\$/ { if (ours) { print \"LEAK: \" rec; n++ } inrec = 0 }
    END { exit n > 0 }" "$1/$b.log" >>"$1/$b.log.leaks"; then
    [ "$rc" = 0 ] && rc=98
  fi
  echo $rc >"$1/$b.rc"' "$modules" "$logs"
status=0
for rc in "$logs"/*.rc; do
  b=$(basename "$rc" .rc)
  if [ "$(cat "$rc")" = 0 ]; then
    echo "clean: $b ($(grep -E 'passed$' "$logs/$b.log" | tail -n 1))"
  else
    echo "NOT CLEAN: $b"
    grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|ERROR)|passed$' "$logs/$b.log" | head -n 20
    head -n 20 "$logs/$b.log.leaks" 2>/dev/null
    status=1
  fi
done
rm -rf "$logs"
exit $status
