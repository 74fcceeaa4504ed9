#!/usr/bin/env bash
# Every C++ test binary once under valgrind's memcheck: no error, no leak.
# Usage: valgrind_test.sh DIR_WITH_TEST_BINARIES
set -u
dir=$1
command -v valgrind >/dev/null || { echo "valgrind not installed"; exit 1; }
# Set here so the test main does not re-exec itself out of valgrind's view.
export GLIBC_TUNABLES=glibc.malloc.tcache_count=0
# A folder of its own for the tests' files: the same tests may be running
# outside valgrind at the same time, with the same file names.
SNP_TEST_TMP=$(mktemp -d)
export SNP_TEST_TMP
trap 'rm -rf "$SNP_TEST_TMP"' EXIT
status=0
for t in "$dir"/*_test; do
  [ -x "$t" ] || continue
  # These replace the allocator themselves (unit/allocation_hook.h), which
  # valgrind's own replacement cannot share; they run in the other trees.
  case "$(basename "$t")" in
    allocation_failure_test|fuzz_regressions_test) echo "skipped: $(basename "$t")"; continue ;;
    # The same tests over the MATLAB-shaped build of the same code.
    matlab_*) continue ;;
  esac
  log=$(mktemp)
  if valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
       --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
       "$t" --gtest_brief=1 >"$log" 2>&1; then
    echo "clean: $(basename "$t")"
  else
    echo "NOT CLEAN: $(basename "$t")"
    tail -n 40 "$log"
    status=1
  fi
  rm -f "$log"
done
exit $status
