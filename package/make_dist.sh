#!/usr/bin/env bash
# Writes <name>-<version>.tar.gz in Octave's package layout into the given
# folder (default: the repository root): DESCRIPTION, COPYING, INDEX, inst/
# with the help files, src/ with the sources and a Makefile (which builds
# the Octave-native form of every module).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root}
version=$(sed -n -E 's/^project\(snp_kernels VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
name=snp_kernels
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
pkg="$stage/$name-$version"
mkdir -p "$pkg/inst" "$pkg/src"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date +%Y-%m-%d)/" \
  "$root/package/DESCRIPTION.in" > "$pkg/DESCRIPTION"
cp "$root/COPYING" "$pkg/"
registry="$root/calls/registry.txt"
modules() { awk '!/^[ \t]*(#|$)/' "$registry"; }
functions() { sed -n -E 's/^([^#[:space:]][^[:space:]]*[.]m)[[:space:]]*$/\1/p' "$root/matlab/functions.txt"; }
# The index: the package's title, then each group with its modules, in the
# order of the list of modules.
{
  echo "$name >> $(sed -n 's/^Title: //p' "$root/package/DESCRIPTION.in")"
  modules | awk '{ g = $6; for (i = 7; i <= NF; i++) g = g " " $i
                   if (!(g in seen)) { seen[g] = 1; order[++n] = g }
                   list[g] = list[g] "\n " $1 }
                 END { for (i = 1; i <= n; i++) printf "%s%s\n", order[i], list[order[i]] }'
  # The functions (snp_kernels.m is the package's overview, not a function).
  echo "Placement and standard HMMs"
  for f in $(functions); do [ "$f" = snp_kernels.m ] || echo " ${f%.m}"; done
} > "$pkg/INDEX"
modules | while read -r module areas help outputs doubles group; do
  cp "$root/$help" "$pkg/inst/$module.m"
done
[ -f "$root/matlab/Contents.m" ] && cp "$root/matlab/Contents.m" "$pkg/inst/"
# The m-files written in the host language, beside the modules.
for f in $(functions); do cp "$root/matlab/$f" "$pkg/inst/"; done
areas=$(modules | awk '{gsub(",", " ", $2); print $2}' | tr ' ' '\n' | awk '!seen[$0]++')
for d in calls mex octave $areas; do
  [ -d "$root/$d" ] || continue
  (cd "$root" && find "$d" \( -name '*.h' -o -name '*.inc' -o -name '*.cpp' -o -name '*.cc' -o -name '*.sh' \) -not -path 'mex/stand_in/*') |
    while read -r f; do mkdir -p "$pkg/src/$(dirname "$f")"; cp "$root/$f" "$pkg/src/$f"; done
done
cp "$root/package/Makefile.src" "$pkg/src/Makefile"
cp "$root/package/post_install.m" "$pkg/"
cp "$registry" "$pkg/src/calls/"
cp "$root/cmake/oct_exports.map" "$root/cmake/numeric_flags.txt" "$pkg/src/"
mkdir -p "$out"
tar -C "$stage" -czf "$out/$name-$version.tar.gz" "$name-$version"
echo "$out/$name-$version.tar.gz"
