#!/usr/bin/env bash
# Every built module exports mexFunction and no other symbol, so modules
# loaded side by side never call each other's copies.
set -u
dir=$1
status=0
count=0
for f in "$dir"/*.mex; do
  [ -e "$f" ] || continue
  count=$((count + 1))
  syms=$(nm -D --defined-only "$f" | awk '{print $3}' | grep -v '^$' | sort -u)
  if [ "$syms" != "mexFunction" ]; then
    echo "$f exports: $syms"
    status=1
  fi
done
[ $count -gt 0 ] || { echo "no modules in $dir"; exit 1; }
echo "$count modules export only mexFunction"
exit $status
