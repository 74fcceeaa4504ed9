#!/usr/bin/env bash
# The scale-out examples stopped by a signal mid-run leave nothing behind:
# no study or worker-space folder in the temporary folder (TMPDIR is the
# test's own), no cluster run folder, no octave-workspace dump in the
# examples' folder or the working folder, and no process of the run.
# Each run starts in a session of its own; TERM goes to the example's first
# process, HUP to its whole process group (as a closed terminal sends it).
# The cluster cases run where examples/cluster_nodes.sh can (it exits 77
# where it cannot: no user namespaces).
# Usage: example_signals_test.sh SOURCE_DIR OCTAVE_CLI PYTHON PYTHONPATH
set -uo pipefail
src=$1 octave=$2 python=$3 pypath=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
size="n_ind = 600; n_snp = 4000;"

# run_stopped NAME SIGNAL TARGET(pid|group) COMMAND...
run_stopped() {
  local name=$1 sig=$2 target=$3; shift 3
  [[ $name =~ ${SNP_SIGNAL_CASES:-.} ]] || return 0
  local tmp="$work/$name/tmp" cwd="$work/$name/cwd" runs="$work/$name/runs" log="$work/$name/log"
  mkdir -p "$tmp" "$cwd" "$runs"
  (cd "$cwd" && TMPDIR="$tmp" SNP_CLUSTER_TMP="$runs" PYTHONPATH="$pypath" \
     PYTHONDONTWRITEBYTECODE=1 exec setsid "$@" >"$log" 2>&1) &
  local pid=$!
  # Under way: the serial run is done and the parallel one has started.
  local t
  for ((t = 0; t < 600; t++)); do
    grep -q 'serial' "$log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.7
  if ! kill -0 "$pid" 2>/dev/null; then
    local rc=0
    wait "$pid" || rc=$?
    if [ $rc -eq 77 ]; then echo "$name: not run here: $(tail -n 1 "$log")"; return; fi
    echo "$name: ended ($rc) before the signal (make the run longer):"; cat "$log"; fail=1; return
  fi
  if [ "$target" = group ]; then kill -"$sig" -- -"$pid"; else kill -"$sig" "$pid"; fi
  for ((t = 0; t < 300; t++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  # A run that outlives its signal is a failure of its own, not a hang of
  # this test: say so with what it printed, and end it.
  if kill -0 "$pid" 2>/dev/null; then
    echo "$name ($sig to the $target): still running 30 s after the signal:"
    sed 's/^/    /' "$log" | tail -n 40
    ps -o pid=,stat=,args= -s "$pid" 2>/dev/null | sed 's/^/    left: /'
    kill -KILL -- -"$pid" 2>/dev/null
    fail=1
  fi
  wait "$pid" 2>/dev/null
  # Every process of the run's session gone.
  local left=""
  for ((t = 0; t < 200; t++)); do
    left=$(ps -o pid=,args= -s "$pid" 2>/dev/null || true)
    [ -z "$left" ] && break
    sleep 0.1
  done
  local bad=""
  [ -z "$left" ] || bad+=$'\n'"  processes left: $left"
  [ -z "$(ls -A "$tmp")" ] || bad+=$'\n'"  left in TMPDIR: $(cd "$tmp" && find . | head -n 12 | tr '\n' ' ')"
  [ -z "$(ls -A "$runs")" ] || bad+=$'\n'"  cluster run folder left: $(ls -A "$runs" | tr '\n' ' ')"
  for d in "$src/examples" "$cwd"; do
    [ ! -e "$d/octave-workspace" ] || { bad+=$'\n'"  dump: $d/octave-workspace"; rm -f "$d/octave-workspace"; }
  done
  if [ -n "$bad" ]; then
    echo "$name ($sig to the $target):$bad"; sed 's/^/    /' "$log"; fail=1
    [ -z "$left" ] || kill -KILL -- -"$pid" 2>/dev/null
  else
    echo "$name: $sig to the $target mid-run left nothing behind"
  fi
}

run_stopped octave_term TERM pid "$octave" -q -H --no-window-system --eval \
  "$size workers = [2 3]; run ('$src/examples/place_many_octave.m')"
run_stopped octave_hup HUP group "$octave" -q -H --no-window-system --eval \
  "$size workers = [2 3]; run ('$src/examples/place_many_octave.m')"
run_stopped dask_term TERM pid "$python" "$src/examples/place_many_dask.py" \
 --individuals 800 --snps 3000 --workers 2 3
run_stopped dask_hup HUP group "$python" "$src/examples/place_many_dask.py" \
 --individuals 800 --snps 3000 --workers 2 3
for sig in TERM HUP INT; do
  run_stopped "cluster_${sig,,}" "$sig" pid "$src/examples/cluster_nodes.sh" 2 \
    "$octave" -q -H --no-window-system --eval \
    "$size local_jobs = [1 2]; run ('$src/examples/place_many_cluster.m')"
done
exit $fail
