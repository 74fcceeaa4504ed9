#!/usr/bin/env bash
# The whole suite: the normal build (C++ tests through the stand-in host and
# Octave tests against build/oct and build/mex), the C++ and Octave tests again with ASan
# and UBSan (sanitized modules in Octave with the runtime preloaded),
# and a short fuzz pass; then checks that the run left the working tree as
# it was. Warnings are errors here. Ends with one line "N passed, M failed,
# K skipped", after the list of what was skipped and why; a skipped test is
# never counted as passed.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${SNP_JOBS:-$(nproc 2>/dev/null || echo 2)}

. tests/ctest_tally.sh

# What the tree looked like before: the run must leave it so.
tree_before=$(git status --porcelain 2>/dev/null || true)

strict="-DSNP_WERROR=ON -DSNP_STRICT_CONVERSIONS=ON -DSNP_REQUIRE_GTEST=ON"
mkdir -p build build-asan
run_tree build $strict -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNP_SANITIZE=OFF -DSNP_OCTAVE=ON -DSNP_TESTS=ON -DSNP_FUZZ=OFF -DSNP_BENCH=OFF
run_tree build-asan $strict -DCMAKE_BUILD_TYPE=Debug -DSNP_SANITIZE=ON -DSNP_OCTAVE=ON -DSNP_TESTS=ON -DSNP_FUZZ=OFF -DSNP_BENCH=OFF
# A short fuzz pass of every entry point (make fuzz runs them longer).
if command -v clang++ >/dev/null 2>&1; then
  mkdir -p build-fuzz
  run_tree build-fuzz $strict -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNP_FUZZ=ON \
    -DSNP_TESTS=OFF -DSNP_OCTAVE=OFF -DSNP_BENCH=OFF -DSNP_FUZZ_SECONDS="${SNP_FUZZ_SECONDS:-8}"
else
  skip "build-fuzz: clang++ not found: the fuzz pass did not run (install clang)"
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tree_after=$(git status --porcelain)
  if [ "$tree_after" != "$tree_before" ]; then
    echo "the run changed the working tree (files written outside the tests' own folders):"
    diff <(echo "$tree_before") <(echo "$tree_after") | sed -n 's/^> /  /p'
    status=1; failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
fi
if [ "${#inner[@]}" -gt 0 ]; then
  echo "cases skipped inside passing tests (not counted):"
  printf '  %s\n' "${inner[@]}"
fi
if [ "$skipped" -gt 0 ]; then
  echo "skipped:"
  printf '  %s\n' "${skips[@]}"
fi
echo "$passed passed, $failed failed, $skipped skipped"
exit $status
