#!/usr/bin/env bash
# The C++ runtime and C library versions each built module needs, against
# the floors we promise: MATLAB loads its own, older libstdc++ (a MATLAB
# module, .mexa64, needing a newer one fails with "Invalid MEX-file ...
# GLIBCXX_3.4.xx not found"; an Octave module, .mex or .oct, uses the
# system's), and
# modules built here should load on the oldest C library that the README
# names. Arguments: folders of modules.
set -u
floor_GLIBCXX=3.4.22   # libstdc++ of GCC 6.1 (std::thread as GCC 6 builds it)
floor_CXXABI=1.3.9     # of GCC 5.1; nothing newer is needed
floor_GLIBC=2.34       # dladdr's version once it moved into libc
status=0
count=0
newer() {  # is $1 newer than $2 (as versions)?
  [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -1)" = "$1" ]
}
for dir in "$@"; do
  for f in "$dir"/*.mex "$dir"/*.mexa64 "$dir"/*.oct; do
    [ -e "$f" ] || continue
    count=$((count + 1))
    needed=$(objdump -T "$f" | grep -o '(\(GLIBCXX\|CXXABI\|GLIBC\)_[0-9.]*)' | tr -d '()' | sort -u)
    for v in $needed; do
      kind=${v%%_*}
      version=${v#*_}
      # Octave loads the system's own libstdc++: only MATLAB's is older.
      case "$f:$kind" in *.mex:GLIBCXX|*.mex:CXXABI|*.oct:GLIBCXX|*.oct:CXXABI) continue ;; esac
      eval "floor=\$floor_$kind"
      if newer "$version" "$floor"; then
        echo "$f needs $v, beyond the floor ${kind}_$floor:"
        objdump -T "$f" | grep "($v)" | awk '{print "  " $NF}'
        status=1
      fi
    done
  done
done
[ $count -gt 0 ] || { echo "no modules in $*"; exit 1; }
[ $status -eq 0 ] &&
  echo "$count modules need at most GLIBCXX_$floor_GLIBCXX, CXXABI_$floor_CXXABI, GLIBC_$floor_GLIBC"
exit $status
