#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 600), in parallel, keeping
# what they find in build-fuzz/fuzz/corpus_<target>. Crashes are written as
# crash-* files in build-fuzz/fuzz/ and fail the run.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSNP_FUZZ=ON -DSNP_TESTS=OFF -DSNP_OCTAVE=OFF -DSNP_BENCH=OFF >/dev/null || exit 1
cmake --build build-fuzz -j "$(nproc)" >/dev/null || exit 1
cd build-fuzz/fuzz
status=0
pids=()
for t in *_fuzz; do
  [ -x "$t" ] || continue
  mkdir -p "corpus_$t"
  seeds=()
  [ -d "../../fuzz/corpus/$t" ] && seeds=("../../fuzz/corpus/$t")
  ./"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
    "corpus_$t" "${seeds[@]}" >"$t.log" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
for t in *_fuzz; do
  printf '%-22s %s\n' "$t" "$(grep -E '^stat::number_of_executed_units' "$t.log" | awk '{print $2 " runs"}')"
done
ls crash-* leak-* timeout-* oom-* 2>/dev/null && status=1
exit $status
