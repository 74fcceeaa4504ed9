#!/usr/bin/env bash
# The test command's tally on a small CTest project of known outcomes: three
# tests pass (one with a case skipped inside, as pytest reports it), one
# fails, one skips (exit 77), one skips by its output, one skips as a gtest
# case does (its reason on the line after "file:line: Skipped", a summary
# line last), and the configure step leaves one part out. The closing
# counts must say 3 passed, 1 failed, 4 skipped, each skip with its own reason, the inner skip listed, and no
# skip counted as a pass; CMake's own "Check ... - skipped" notes are no
# skips.
# Usage: ctest_tally_test.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/proj"
cat > "$work/proj/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.18)
project(tally NONE)
enable_testing()
message(STATUS "Widget tests skipped: needs libwidget")
message(STATUS "Check for working CXX compiler: /usr/bin/c++ - skipped")
add_test(NAME ok_one COMMAND sh -c "echo fine")
add_test(NAME ok_two COMMAND sh -c "exit 0")
add_test(NAME broken COMMAND sh -c "echo wrong; exit 1")
add_test(NAME no_namespaces COMMAND sh -c "echo starting; echo 'cannot run here: no user namespaces' >&2; exit 77")
set_tests_properties(no_namespaces PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME said_skip COMMAND sh -c "echo 'SKIP: no display'")
add_test(NAME inner_skip COMMAND sh -c "echo 'SKIPPED [1] t.py:3: no Octave build'; echo '3 passed, 1 skipped'")
set_tests_properties(said_skip PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP:")
add_test(NAME gtest_skip COMMAND sh -c "echo '[ RUN      ] A.B'; echo 'a_test.cpp:12: Skipped'; echo 'no AVX-512 here'; echo '[  SKIPPED ] A.B (0 ms)'; echo '[  SKIPPED ] 1 test, listed below:'")
set_tests_properties(gtest_skip PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
CM
jobs=2
tally_source="$work/proj"
. "$src/tests/ctest_tally.sh"
run_tree "$work/build" >/dev/null
fail=0
expect() {  # what, got, wanted
  if [ "$2" != "$3" ]; then echo "$1: got '$2', wanted '$3'"; fail=1; fi
}
expect passed "$passed" 3
expect failed "$failed" 1
expect skipped "$skipped" 4
expect status "$status" 1
list=$(printf '%s\n' "${skips[@]}")
for want in "Widget tests skipped: needs libwidget" \
            "no_namespaces: cannot run here: no user namespaces" \
            "said_skip: SKIP: no display" \
            "gtest_skip: no AVX-512 here"; do
  case "$list" in *"$want"*) ;; *) echo "no skip reason '$want' in:"; echo "$list"; fail=1 ;; esac
done
case "${inner[*]}" in *"SKIPPED [1] t.py:3: no Octave build"*) ;; *) echo "inner skip not listed"; fail=1 ;; esac
[ $fail -eq 0 ] && echo "tally: 3 passed, 1 failed, 4 skipped, each skip with its reason"
exit $fail
