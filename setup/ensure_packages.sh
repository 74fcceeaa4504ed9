#!/usr/bin/env bash
# Installs the Debian packages a goal needs, when it can (root or sudo), and
# says what it installs; otherwise prints the one apt-get line that is needed.
# Usage: setup/ensure_packages.sh demo|test|bench|fuzz|all
set -euo pipefail

base="cmake g++ make zlib1g-dev"  # zlib: gzip input of the readers
case "${1:-all}" in
  demo)  want="$base octave octave-dev gnuplot-nox fonts-freefont-otf" ;;
  test)  want="$base octave octave-dev octave-statistics octave-parallel libgtest-dev clang libclang-rt-14-dev valgrind gnuplot-nox fonts-freefont-otf python3-numpy python3-pytest pybind11-dev python3-pybind11 python3-dask python3-distributed python3-dev python3-venv python3-pip python3-setuptools python3-wheel iproute2 libhts-dev zlib1g-dev plink1.9 plink2 bcftools tabix" ;;
  bench) want="$base octave octave-dev octave-statistics libbenchmark-dev python3-numpy hyperfine" ;;
  fuzz)  want="$base clang libclang-rt-14-dev" ;;
  emulated) want="$base bochsbios vgabios isolinux syslinux-common xorriso cpio" ;;
  *)     want="$base octave octave-dev octave-statistics libgtest-dev libbenchmark-dev clang libclang-rt-14-dev valgrind python3-numpy hyperfine octave-parallel gnuplot-nox fonts-freefont-otf python3-pytest pybind11-dev python3-pybind11 python3-dask python3-distributed python3-dev python3-venv python3-pip python3-setuptools python3-wheel iproute2 libhts-dev zlib1g-dev plink1.9 plink2 bcftools tabix" ;;
esac

# A package counts as there when dpkg has it installed (held or not), or,
# for the tools, when its command is on the PATH (an Octave built from
# source or installed another way is not "missing").
command_of() {
  case $1 in
    octave) echo octave-cli ;; octave-dev) echo mkoctfile ;;
    cmake|make|valgrind|hyperfine|bcftools|tabix|plink1.9|plink2) echo "$1" ;;
    g++) echo g++ ;; clang) echo clang++ ;; gnuplot-nox) echo gnuplot ;;
    *) echo "" ;;
  esac
}
missing=""
for p in $want; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ]; then
    continue
  fi
  cmd=$(command_of "$p")
  if [ -n "$cmd" ] && command -v "$cmd" >/dev/null 2>&1; then
    continue
  fi
  missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo="sudo"
else
  echo "Missing Debian packages:$missing" >&2
  echo "Install them with: sudo apt-get install -y$missing" >&2
  exit 1
fi
# Another apt or dpkg (an unattended upgrade, a second make) may hold the
# package lock: wait for it (apt's own timeout, and a retry while the lock
# is the reason) rather than fail at once.
wait_seconds=${SNP_APT_LOCK_WAIT:-900}
apt_locked() {  # apt-get arguments...
  local start=$SECONDS out rc
  while :; do
    rc=0
    out=$(DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@" 2>&1) || rc=$?
    [ $rc -eq 0 ] && return 0
    if printf '%s' "$out" | grep -qiE 'could not get lock|unable to acquire|unable to lock' &&
       [ $((SECONDS - start)) -lt "$wait_seconds" ]; then
      [ -n "${said_wait:-}" ] || { echo "Waiting for another package manager to finish ..."; said_wait=1; }
      sleep "${SNP_APT_RETRY_SECONDS:-5}"
      continue
    fi
    printf '%s\n' "$out" >&2
    return $rc
  done
}
echo "Installing Debian packages:$missing"
apt_locked update -q
apt_locked install -y -q --no-install-recommends $missing
echo "Installed:$missing"
