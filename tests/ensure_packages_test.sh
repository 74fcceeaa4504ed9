#!/usr/bin/env bash
# setup/ensure_packages.sh against stand-in dpkg-query, apt-get and id on
# the PATH: an Octave whose commands are on the PATH is not missing though
# dpkg does not list it; a held package is installed; a package lock held
# by another apt is waited for (apt-get fails twice with the lock message,
# then succeeds) instead of ending the run.
# Usage: ensure_packages_test.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"
# dpkg knows cmake (held) and make; nothing else.
cat > "$bin/dpkg-query" <<'S'
#!/bin/sh
for a; do p=$a; done
case $p in cmake|make) echo installed ;; *) exit 1 ;; esac
S
cat > "$bin/apt-get" <<S
#!/bin/sh
echo "\$*" >> "$work/apt.log"
n=\$(cat "$work/tries" 2>/dev/null || echo 0); n=\$((n + 1)); echo \$n > "$work/tries"
if [ \$n -le 2 ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
S
printf '#!/bin/sh\necho 0\n' > "$bin/id"
for c in octave-cli mkoctfile g++; do printf '#!/bin/sh\nexit 0\n' > "$bin/$c"; done
chmod +x "$bin"/*
fail=0
# Octave, its headers and g++ are there by their commands; cmake and make by dpkg.
out=$(PATH="$bin:/usr/bin:/bin" SNP_APT_RETRY_SECONDS=0 "$src/setup/ensure_packages.sh" demo 2>&1)
rc=$?
[ $rc -eq 0 ] || { echo "demo: exit $rc: $out"; fail=1; }
case "$out" in *Installing*octave\ *) echo "an installed Octave was taken as missing: $out"; fail=1 ;; esac
grep -q ' install .*fonts-freefont-otf' "$work/apt.log" || { echo "a missing package was not installed"; fail=1; }
grep -q ' install .* octave ' "$work/apt.log" && { echo "octave was installed again"; fail=1; }
tries=$(cat "$work/tries")
[ "$tries" -eq 4 ] || { echo "apt-get ran $tries times (wanted: 2 locked, then update and install)"; fail=1; }
grep -q 'DPkg::Lock::Timeout' "$work/apt.log" || { echo "apt-get was not told to wait for the lock"; fail=1; }
[ $fail -eq 0 ] && echo "installed Octave kept, package lock waited for"
exit $fail
