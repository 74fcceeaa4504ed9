#!/usr/bin/env bash
# Every way a user gets the modules works and gives the same functions with
# their help, in the form that way promises: the CMake build folders
# build/oct (native) and build/mex (MEX), the CMake install folder (native),
# matlab/build_modules.m (run from a copy of the project and into folders
# whose names hold a blank and a non-ASCII letter; native by default, and
# the MEX form), and the Octave package written by `make dist` and
# installed with pkg into a private prefix with private package lists
# (native). The machine's own package lists must be left as they were.
# Usage: install_paths_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
octave() { octave-cli -q -H --no-window-system "$@"; }
# A path as an Octave single-quoted string.
oq() { printf "'%s'" "${1//\'/\'\'}"; }
caller="$src/tests/octave/call_each_module.m"
# help snp_kernels lists every module and every m-file function.
listed=$(awk '!/^[ \t]*(#|$)/ {print $1}' "$src/calls/registry.txt"
         sed -n -E 's/^([^#[:space:]]+)[.]m[[:space:]]*$/\1/p' "$src/matlab/functions.txt" | grep -v '^snp_kernels$')
check_overview() {  # what: the output of help snp_kernels
  local name
  for name in $listed; do
    grep -q "^ *$name  *- " <<< "$2" || { echo "$1: help snp_kernels does not list $name"; exit 1; }
  done
}
overview="help snp_kernels"
odd="$work/dossier é x"
mkdir -p "$odd"

# The machine's package lists, as Octave names them.
lists=$(octave --eval 'printf ("%s\n%s\n", pkg ("global_list"), pkg ("local_list"))')

# The form a folder on the path gives: .oct or .mex.
form_of='[~, ~, e] = fileparts (which ("lse_combine")); printf ("form %s\n", e);'
check_form() {  # what, wanted extension, output of form_of
  grep -q "^form $2\$" <<< "$3" || { echo "$1: not the $2 form: $3"; exit 1; }
}

for form in oct mex; do
  echo "== build/$form"
  octave --eval "addpath($(oq "$build/$form")); run($(oq "$caller"))"
  check_overview build/$form "$(octave --eval "addpath($(oq "$build/$form")); $overview")"
  check_form build/$form .$form "$(octave --eval "addpath($(oq "$build/$form")); $form_of")"
done

echo "== cmake --install"
cmake --install "$build" --prefix "$odd/installed" >/dev/null
octave --eval "addpath($(oq "$odd/installed")); run($(oq "$caller"))"
check_overview "cmake --install" "$(octave --eval "addpath($(oq "$odd/installed")); $overview")"
check_form "cmake --install" .oct "$(octave --eval "addpath($(oq "$odd/installed")); $form_of")"
[ -z "$(ls "$odd/installed" | grep '[.]mex$')" ] || { echo "cmake --install: a .mex beside the .oct modules"; exit 1; }

echo "== matlab/build_modules.m"
copy="$odd/projet à copier"
mkdir -p "$copy"
areas=$(awk '!/^[ \t]*(#|$)/ {gsub(",", " ", $2); print $2}' "$src/calls/registry.txt" | tr ' ' '\n' | sort -u)
for d in matlab calls mex octave cmake $areas; do
  [ -d "$src/$d" ] && cp -R "$src/$d" "$copy/"
done
rm -f "$copy"/matlab/*.mex "$copy"/matlab/*.oct
# Without FORM, Octave builds the native form. The two builds run side by
# side (each compiles every module, one after another).
pids=()
for form in default mex; do
  built="$odd/built ü $form"
  call="build_modules($(oq "$built"))"
  [ $form = mex ] && call="build_modules($(oq "$built"), 'mex')"
  octave --eval "addpath($(oq "$copy/matlab")); $call; addpath($(oq "$built")); run($(oq "$caller"))" \
    > "$work/build_modules_$form.log" 2>&1 &
  pids+=($!)
done
for form in default mex; do
  wait "${pids[0]}" || { echo "build_modules $form:"; cat "$work/build_modules_$form.log"; exit 1; }
  pids=("${pids[@]:1}")
  grep -v '^build_modules:' "$work/build_modules_$form.log"
  built="$odd/built ü $form"
  check_overview "build_modules $form" "$(octave --eval "addpath($(oq "$built")); $overview")"
  ext=.oct; [ $form = mex ] && ext=.mex
  check_form "build_modules $form" $ext "$(octave --eval "addpath($(oq "$built")); $form_of")"
done
# Nothing of the build is left in the project's copy.
[ -z "$(ls "$copy" | grep '^build_modules_')" ] || { echo "build_modules left files in the project: $(ls "$copy")"; exit 1; }

echo "== Octave package"
"$src/package/make_dist.sh" "$odd/dist" >/dev/null
tarball=$(ls "$odd"/dist/*.tar.gz)
mkdir -p "$odd/pkg"
# A private HOME, prefix and package lists: the user's own stay untouched.
pkgenv="pkg prefix $(oq "$odd/pkg/inst") $(oq "$odd/pkg/arch"); pkg local_list $(oq "$odd/pkg/local_list"); pkg global_list $(oq "$odd/pkg/global_list");"
mkdir -p "$work/home" "$work/pkgrun"
pkg_octave() { (cd "$work/pkgrun" && HOME="$work/home" octave --eval "$pkgenv $1"); }
pkg_octave "pkg install -local $(oq "$tarball"); pkg load snp_kernels; run($(oq "$caller"))"
check_form "Octave package" .oct "$(pkg_octave "pkg load snp_kernels; $form_of")"
check_overview "Octave package" "$(pkg_octave "pkg load snp_kernels; $overview")"
# pkg test runs the %!test blocks of every help file and function.
tested=$(pkg_octave "pkg test snp_kernels" 2>&1)
printf '%s\n' "$tested" | grep -E '^ +(PASS|FAIL) '
pass=$(printf '%s\n' "$tested" | sed -n -E 's/^ +PASS +([0-9]+)$/\1/p')
fails=$(printf '%s\n' "$tested" | sed -n -E 's/^ +FAIL +([0-9]+)$/\1/p')
[ "${fails:-x}" = 0 ] && [ "${pass:-0}" -ge 30 ] || { echo "pkg test snp_kernels:"; printf '%s\n' "$tested"; exit 1; }
for name in $listed; do
  grep -q "/$name.m \.* *pass" <<< "$tested" || { echo "pkg test ran no tests of $name"; exit 1; }
done
# demo shows a module's demonstration.
shown=$(pkg_octave "pkg load snp_kernels; demo bits_slice" 2>&1)
grep -q "bits_slice example 1" <<< "$shown" && grep -q "1  0  1  1  0  0  0  0  1" <<< "$shown" ||
  { echo "demo bits_slice:"; printf '%s\n' "$shown"; exit 1; }

# The private lists hold the package; the machine's name nothing of ours
# (other runs may change them meanwhile, so only our own traces count).
grep -qF "$odd/pkg/inst" "$odd/pkg/local_list" || { echo "the private package list lacks the package"; exit 1; }
while read -r list; do
  if [ -f "$list" ] && grep -qaF "$work" "$list"; then
    echo "the package list $list names this test's folder"; exit 1
  fi
done <<< "$lists"
echo "all install paths work"
