# The tally of a test run, sourced by tests/run_all.sh: run_tree configures,
# builds and runs one CTest tree and adds its tests to the counts; skip
# records a part that did not run, with its reason. A skipped test is never
# counted as passed (CTest itself counts it among its "tests passed").
# The caller sets jobs; run_tree builds the tree of ${tally_source:-.}.
passed=0
failed=0
skipped=0
skips=()   # one "what: why" per skip
inner=()   # cases skipped inside a passing test (pytest's, listed, not counted)
status=0
skip() { skipped=$((skipped + 1)); skips+=("$1"); }
# The reason a skipped CTest test gave, from the run's full log: a gtest
# case's GTEST_SKIP text (the line after "file:line: Skipped"), else the
# test's last line of output (the test's own words).
skip_reason() {  # log, test name
  awk -v name="$2" '
    $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == name { mine = 1; out = 0; next }
    mine && /^Output:/ { out = 1; next }
    mine && out && /^<end of output>/ { exit }
    mine && out && /^-+$/ && !seen { seen = 1; next }
    mine && out && after_skip && NF && why == "" { why = $0 }
    mine && out && /: Skipped$/ { after_skip = 1; next }
    mine && out && NF { last = $0 }
    END { if (why == "") why = last; print (why == "" ? "no reason given" : why) }' "$1"
}
run_tree() {  # dir, cmake options...
  local dir=$1; shift
  if ! cmake -S "${tally_source:-.}" -B "$dir" "$@" >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"; status=1; failed=$((failed + 1)); return
  fi
  if ! cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1; then
    tail -n 60 "$dir.build.log"; status=1; failed=$((failed + 1)); return
  fi
  # What the configure step left out (a missing tool) is skipped too.
  local note
  while IFS= read -r note; do
    skip "$dir: ${note#-- }"
  done < <(grep -E '^-- .*skipped' "$dir.configure.log" | grep -vE '^-- (Check|Detecting|Performing|Looking) ' || true)
  local log="$dir/ctest.log"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  local line total fails name n_skip=0
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
  fails=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')
  # CTest counts a skipped test among the passed ones.
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    skip "$dir: $name: $(skip_reason "$dir/Testing/Temporary/LastTest.log" "$name")"
    n_skip=$((n_skip + 1))
  done < <(sed -n -E 's/^[[:space:]]*[0-9]+ - (.*) \((Skipped|Disabled)\)$/\1/p' "$log")
  while IFS= read -r note; do
    [ -n "$note" ] && inner+=("$dir: $note")
  done < <(grep -E '^SKIPPED \[[0-9]+\] ' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null || true)
  if [ -n "$line" ]; then
    passed=$((passed + total - fails - n_skip)); failed=$((failed + fails))
  else
    status=1; failed=$((failed + 1))
  fi
}

