#!/usr/bin/env bash
# The whole suite: the normal build (C++ tests through the stand-in host and
# Octave tests against build/mex), the C++ and Octave tests again with ASan
# and UBSan (sanitized modules in Octave with the runtime preloaded),
# and a short fuzz pass; then checks that the run left the working tree as
# it was. Warnings are errors here. Ends with one line "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${SNP_JOBS:-$(nproc 2>/dev/null || echo 2)}

passed=0
failed=0
status=0
run_tree() {  # dir, cmake options...
  local dir=$1; shift
  if ! cmake -S . -B "$dir" "$@" >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"; status=1; failed=$((failed + 1)); return
  fi
  if ! cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1; then
    tail -n 60 "$dir.build.log"; status=1; failed=$((failed + 1)); return
  fi
  local log="$dir/ctest.log"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
  fails=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')
  if [ -n "$line" ]; then
    passed=$((passed + total - fails)); failed=$((failed + fails))
  else
    status=1; failed=$((failed + 1))
  fi
}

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
  echo "clang++ not found: fuzz pass skipped"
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
echo "$passed passed, $failed failed"
exit $status
