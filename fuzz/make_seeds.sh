#!/usr/bin/env bash
# Makes the committed seed corpus of fuzz targets from what their runs found
# (build-fuzz/fuzz/corpus_<target>, see run_fuzz.sh): merge (-merge=1, inputs
# of at most 4 KB), then drop every input whose removal keeps the set's
# edge coverage, in chunks of 64, 16, 4, then one by one. The result
# replaces fuzz/corpus/<target>.
# Usage: make_seeds.sh TARGET...   (after a run_fuzz.sh run)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build-fuzz/fuzz

edges() {  # directory: edges covered by running every input in it once
  ASAN_OPTIONS=detect_leaks=0 "$bin/$target" -runs=0 "$1" 2>&1 |
    sed -nE 's/.*INITED cov: ([0-9]+).*/\1/p' | tail -n 1
}

for target in "$@"; do
  work=$(mktemp -d)
  mkdir -p "$work/merged"
  seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  ASAN_OPTIONS=detect_leaks=0 "$bin/$target" -merge=1 -max_len=4096 "$work/merged" \
    "$bin/corpus_$target" "${seeds[@]}" >/dev/null 2>&1
  want=$(edges "$work/merged")
  mapfile -t files < <(ls -S "$work/merged")  # largest first: dropped first
  for chunk in 64 16 4 1; do
    kept=()
    i=0
    while [ $i -lt ${#files[@]} ]; do
      part=("${files[@]:i:chunk}")
      mkdir -p "$work/out"
      for f in "${part[@]}"; do mv "$work/merged/$f" "$work/out/"; done
      if [ "$(edges "$work/merged")" -ge "$want" ]; then
        rm -rf "$work/out"
      else
        mv "$work/out/"* "$work/merged/"; rmdir "$work/out"
        kept+=("${part[@]}")
      fi
      i=$((i + chunk))
    done
    files=("${kept[@]}")
  done
  rm -rf "fuzz/corpus/$target"
  mkdir -p "fuzz/corpus/$target"
  cp "$work/merged/"* "fuzz/corpus/$target/"
  echo "$target: $(ls "fuzz/corpus/$target" | wc -l) seeds, $(du -sk "fuzz/corpus/$target" | cut -f1) KB, $want edges"
  rm -rf "$work"
done
