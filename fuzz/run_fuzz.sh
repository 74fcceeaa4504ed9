#!/usr/bin/env bash
# Runs the fuzz targets for SECONDS each (default 600), FUZZ_JOBS at a time
# (default: the number of cores, at most 10), keeping what they find in
# build-fuzz/fuzz/corpus_<target>. Crashes are written as crash-* files in
# build-fuzz/fuzz/ and fail the run.
# Usage: run_fuzz.sh [SECONDS [TARGET...]]   (default: every target)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift $(( $# > 0 ? 1 : 0 ))
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$(( cores < 10 ? cores : 10 ))}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSNP_FUZZ=ON -DSNP_TESTS=OFF -DSNP_OCTAVE=OFF -DSNP_BENCH=OFF >/dev/null || exit 1
cmake --build build-fuzz -j "$cores" >/dev/null || exit 1
cd build-fuzz/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in *_fuzz; do
    [ -f "$t" ] && [ -x "$t" ] && targets+=("$t")
  done
fi

run_one() {  # target
  local t=$1 seeds=()
  mkdir -p "corpus_$t"
  [ -d "../../fuzz/corpus/$t" ] && seeds=("../../fuzz/corpus/$t")
  ASAN_OPTIONS=detect_leaks=1 ./"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="./$t-" "corpus_$t" "${seeds[@]}" >"$t.log" 2>&1
  echo $? >"$t.rc"
}

status=0
running=0
for t in "${targets[@]}"; do
  rm -f "$t.rc"
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait
for t in "${targets[@]}"; do
  [ "$(cat "$t.rc" 2>/dev/null)" = 0 ] || status=1
  printf '%-24s %s\n' "$t" "$(grep -E '^stat::number_of_executed_units' "$t.log" | awk '{print $2 " runs"}')"
done
ls ./*-crash-* ./*-leak-* ./*-timeout-* ./*-oom-* 2>/dev/null && status=1
exit $status
