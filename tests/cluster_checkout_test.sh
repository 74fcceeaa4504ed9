#!/usr/bin/env bash
# The cluster example from a checkout under /tmp (the run hides the
# machine's /tmp behind its own) and from a folder with a blank in its
# name: it runs, gives the serial bits, and leaves no run folder behind.
# Exits 77 (skipped) where the cluster cannot run here.
# Usage: cluster_checkout_test.sh SOURCE_DIR MODULE_DIR OCTAVE_CLI (the native form, build/oct)
set -uo pipefail
src=$1 mex=$2 octave=$3
work=$(mktemp -d /tmp/snp_checkout.XXXXXX)
trap 'rm -rf "$work"' EXIT
co="$work/a checkout"
mkdir -p "$co/build" "$work/runs"
cp -R "$src/examples" "$co/"
cp -R "$mex" "$co/build/oct"
cd "$co"
out=$(SNP_CLUSTER_TMP="$work/runs" examples/cluster_nodes.sh 2 "$octave" -q -H --no-window-system \
      examples/place_many_cluster.m 2>&1)
rc=$?
printf '%s\n' "$out"
[ $rc -eq 77 ] && exit 77
[ $rc -eq 0 ] || { echo "the cluster example failed ($rc) from $co"; exit 1; }
case "$out" in *"every location has the serial bits"*) ;; *) echo "no verdict"; exit 1 ;; esac
[ -z "$(ls -A "$work/runs")" ] || { echo "run folder left: $(ls -A "$work/runs")"; exit 1; }
[ ! -e "$co/examples/octave-workspace" ] || { echo "octave-workspace dump left"; exit 1; }
echo "the cluster example runs from a checkout under /tmp"
