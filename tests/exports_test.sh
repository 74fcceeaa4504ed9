#!/usr/bin/env bash
# Every built module exports its entry points and no other symbol, so
# modules loaded side by side never call each other's copies. An Octave
# module (.mex) exports mexFunction; a MATLAB module (.mexa64) also the API
# version query that MATLAB asks on load (its version source defines it);
# an Octave-native module (.oct) its installer G<name> alone.
# Arguments: folders of modules.
set -u
status=0
count=0
for dir in "$@"; do
  for f in "$dir"/*.mex "$dir"/*.mexa64 "$dir"/*.oct; do
    [ -e "$f" ] || continue
    count=$((count + 1))
    case $f in
      *.mexa64) want="mexFunction mexfilerequiredapiversion" ;;
      *.oct) want="G$(basename "$f" .oct)" ;;
      *) want="mexFunction" ;;
    esac
    syms=$(nm -D --defined-only "$f" | awk '{print $3}' | grep -v '^$' | sort -u | tr '\n' ' ')
    if [ "${syms% }" != "$want" ]; then
      echo "$f exports: $syms(wanted: $want)"
      status=1
    fi
  done
done
[ $count -gt 0 ] || { echo "no modules in $*"; exit 1; }
[ $status -eq 0 ] && echo "$count modules export only their entry points"
exit $status
