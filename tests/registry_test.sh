#!/usr/bin/env bash
# The list of modules is checked when the build is configured: a listed
# module without its contract, entry point or help file, a line without
# its Python columns, or with a kernel area that
# does not exist, or a module listed twice, stops the configure step with a message naming it.
# Usage: registry_test.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$src" --exclude='./build' --exclude='./build-*' --exclude='./.git' -cf - . | tar -C "$work" -xf -
status=0
check() {  # registry line, expected message part, [replace: instead of its module's line]
  if [ "${3:-}" = replace ]; then
    grep -v "^${1%% *} " "$src/calls/registry.txt" >"$work/calls/registry.txt"
  else
    cp "$src/calls/registry.txt" "$work/calls/registry.txt"
  fi
  echo "$1" >>"$work/calls/registry.txt"
  rm -rf "$work/b"
  if cmake -S "$work" -B "$work/b" -DSNP_TESTS=OFF -DSNP_OCTAVE=OFF -DSNP_BENCH=OFF -DSNP_PYTHON=OFF \
       >"$work/log" 2>&1; then
    echo "configured although: $1"; status=1
  elif ! tr -s ' \n' ' ' <"$work/log" | grep -q "$2"; then
    echo "no clear message for: $1"; cat "$work/log"; status=1
  else
    echo "refused: $1"
  fi
}
check "tenth_module core matlab/lse_combine.m 1 1 Log domain" "tenth_module.*calls/tenth_module.h is missing"
check "lse_combine core matlab/no_help.m 1 1,2 Log domain" "lse_combine.*matlab/no_help.m is missing" replace
check "lse_combine core,nowhere matlab/lse_combine.m 1 1,2 Log domain" "kernel area nowhere/ does not exist" replace
check "not a line" "cannot read the line"
check "lse_combine core matlab/lse_combine.m Log domain" "cannot read the line" replace
check "lse_combine core matlab/lse_combine.m 1 1,2 Log domain" "lse_combine is listed twice"
exit $status
