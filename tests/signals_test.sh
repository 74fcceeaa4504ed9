#!/usr/bin/env bash
# Only Ctrl-C ends a module call. In a real octave-cli busy in hmm_smooth, a
# child process that exits, SIGUSR1, SIGUSR2, SIGALRM and SIGCHLD leave the
# call to finish with the very result of an undisturbed call; SIGINT still
# ends it with hmm_smooth:interrupted. SIGTERM, SIGHUP, SIGQUIT in text_dump
# make Octave exit as they always do (status 1, no crash), with no file
# left behind.
# Usage: signals_test.sh MEX_DIR
set -uo pipefail
mex=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One session for the calls that go on: it says "ready <case>" right before
# each call, the script sends that case's signal 0.3 s later, and the
# session says how the call ended. A call lasts seconds, so the signal
# lands well inside it.
cat >"$work/calls.m" <<'OCTAVE'
addpath (getenv ("MEX_DIR"));
cases = strsplit (getenv ("CASES"), " ");
rand ("seed", 7);
n = 300; T = 2500;
Em = rand (n, T); St = rand (n, 2 * n); Ev = rand (T - 1, 2);
[P0, Z0] = hmm_smooth (Em, St, Ev, n, T);
for k = 1:numel (cases)
  if (strcmp (cases{k}, "child"))
    system ("sleep 0.3", false, "async");
  endif
  printf ("ready %s\n", cases{k}); fflush (stdout);
  tic;
  try
    [P, Z] = hmm_smooth (Em, St, Ev, n, T);
    printf ("%s: finished, same result %d, %.2f s\n", cases{k},
            isequal (P, P0) && isequal (Z, Z0), toc);
  catch err
    printf ("%s: error [%s] %s, %.2f s\n", cases{k}, err.identifier, err.message, toc);
  end_try_catch
  fflush (stdout);
endfor
printf ("after: %g\n", lse_combine ([0 0]));
OCTAVE

# A session that a termination signal ends inside text_dump.
cat >"$work/ended.m" <<'OCTAVE'
addpath (getenv ("MEX_DIR"));
sigterm_dumps_octave_core (false);
sighup_dumps_octave_core (false);
sigquit_dumps_octave_core (false);
out = fullfile (getenv ("OUT"), "dump.txt");
M = rand (1000, 10000);
printf ("ready\n"); fflush (stdout);
for k = 1:20
  try
    text_dump (M, out, " %.17g");
  catch err
    printf ("error [%s] %s\n", err.identifier, err.message);
  end_try_catch
endfor
printf ("session went on\n");
OCTAVE

wait_for() {  # log, pattern, tenths of a second: 0 once the pattern shows
  local i
  for ((i = 0; i < $3; ++i)); do
    grep -q -- "$2" "$1" && return 0
    kill -0 "$pid" 2>/dev/null || { grep -q -- "$2" "$1"; return; }
    sleep 0.1
  done
  return 1
}

status=0
# case  signal to send (- for none)  what the call must do
table=(
  "child  -    finished, same result 1"
  "usr1   USR1 finished, same result 1"
  "usr2   USR2 finished, same result 1"
  "alrm   ALRM finished, same result 1"
  "chld   CHLD finished, same result 1"
  "int    INT  error \[hmm_smooth:interrupted\] .*Interrupted by the user"
)
cases=""
for row in "${table[@]}"; do cases+="${cases:+ }${row%% *}"; done
log="$work/calls.log"
(cd "$work" && MEX_DIR=$mex CASES=$cases \
  exec octave-cli -q -H --no-window-system calls.m >"$log" 2>&1) &
pid=$!
for row in "${table[@]}"; do
  read -r name signal expected <<<"$row"
  if ! wait_for "$log" "^ready $name\$" 1200; then
    echo "$name: the session never got to this call"; status=1; break
  fi
  sleep 0.3
  [ "$signal" = - ] || kill -s "$signal" "$pid"
  if ! wait_for "$log" "^$name: " 600; then
    echo "$name: the call did not end"; status=1; break
  fi
  line=$(grep "^$name: " "$log")
  if [[ "$line" =~ ^$name:\ $expected ]]; then
    echo "$line"
  else
    echo "FAIL $line (expected: $expected)"; status=1
  fi
done
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
wait "$pid"; rc=$?
if [ "$rc" -ne 0 ] || ! grep -q "^after: 0.693147" "$log"; then
  echo "the session did not go on (exit $rc)"; status=1
fi
[ "$status" -eq 0 ] || cat "$log"

for signal in TERM HUP QUIT; do
  out="$work/out_$signal"; mkdir "$out"
  log="$work/ended_$signal.log"
  (cd "$work" && MEX_DIR=$mex OUT=$out \
    exec octave-cli -q -H --no-window-system ended.m >"$log" 2>&1) &
  pid=$!
  if ! wait_for "$log" "^ready$" 1200; then
    echo "SIG$signal: the session never started"; cat "$log"; status=1; kill -KILL "$pid"; wait "$pid"; continue
  fi
  sleep 0.3
  kill -s "$signal" "$pid"
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; wait "$pid"
    echo "SIG$signal: Octave still running 15 s after the signal"; cat "$log"; status=1; continue
  fi
  wait "$pid"; rc=$?
  left=$(ls -A "$out")
  if [ "$rc" -eq 1 ] && [ -z "$left" ] && ! grep -q "session went on\|error \[" "$log"; then
    echo "SIG$signal: Octave exited (status 1), no file left"
  else
    echo "FAIL SIG$signal: exit $rc, left in the output folder: [${left}]"; cat "$log"; status=1
  fi
done
exit $status
