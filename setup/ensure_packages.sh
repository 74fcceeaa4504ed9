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
  *)     want="$base octave octave-dev octave-statistics libgtest-dev libbenchmark-dev clang libclang-rt-14-dev valgrind python3-numpy hyperfine octave-parallel gnuplot-nox fonts-freefont-otf python3-pytest pybind11-dev python3-pybind11 python3-dask python3-distributed python3-dev python3-venv python3-pip python3-setuptools python3-wheel iproute2 libhts-dev zlib1g-dev plink1.9 plink2 bcftools tabix" ;;
esac

missing=""
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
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
echo "Installing Debian packages:$missing"
$sudo apt-get update -q >/dev/null
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends$missing >/dev/null
echo "Installed:$missing"
