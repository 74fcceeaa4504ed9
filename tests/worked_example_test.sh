#!/usr/bin/env bash
# The worked example as make demo runs it: every step matches, and where
# gnuplot is installed the picture is a real PNG. It is written into a
# private temporary folder, removed afterwards.
set -u
octave=$1
example=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
png="$scratch/worked_example.png"
out=$(SNP_DEMO_PNG="$png" "$octave" -q -H --no-window-system "$example" 2>&1)
status=$?
printf '%s\n' "$out"
[ $status -eq 0 ] || { echo "worked example failed ($status)"; exit 1; }
case "$out" in *MISMATCH*) echo "a step does not match"; exit 1 ;; esac
case "$out" in *"mean distance to true location"*) ;; *) echo "no placement report"; exit 1 ;; esac
if command -v gnuplot >/dev/null 2>&1; then
  case "$out" in *"figure: $png"*) ;; *) echo "gnuplot is installed but no figure was drawn"; exit 1 ;; esac
  magic=$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')
  [ "$magic" = "89504e470d0a1a0a" ] || { echo "$png is not a PNG"; exit 1; }
  size=$(stat -c %s "$png")
  [ "$size" -gt 20000 ] || { echo "$png holds only $size bytes"; exit 1; }
  echo "picture: PNG of $size bytes"
fi
