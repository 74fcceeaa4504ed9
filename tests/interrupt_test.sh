#!/usr/bin/env bash
# Ctrl-C reaches long module calls: an octave-cli busy in hmm_smooth,
# text_to_bits or text_dump gets SIGINT, the call ends within seconds with
# the identifier <module>:interrupted, text_dump leaves the file it was
# replacing as it was (and no new file beside it), and the session goes on
# (a later call works).
# Usage: interrupt_test.sh MEX_DIR
set -uo pipefail
mex=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The session repeats the call until it is interrupted. A signal that lands
# between two calls is Octave's own (the session ends without the module's
# identifier): then the whole session is tried again, up to three times.
cat >"$work/session.m" <<'OCTAVE'
addpath (getenv ("MEX_DIR"));
module = getenv ("MODULE");
work = getenv ("WORK");
switch (module)
  case "hmm_smooth"
    n = 300; T = 20000;   # about a minute uninterrupted
    Em = rand (n, T); St = rand (n, 2 * n); Ev = rand (T - 1, 2);
    call = "[~] = hmm_smooth (Em, St, Ev, n, T);";
  case "text_to_bits"
    f = fullfile (work, "bits.txt");
    line = [repmat("0 1 ", 1, 1000), "\n"];
    block = repmat (line, 1, 10000);   # 200 MB in all: a call of a few tenths of a second
    fid = fopen (f, "w");
    for k = 1:10
      fwrite (fid, block);
    endfor
    fclose (fid);
    call = "[~, ~, ~] = text_to_bits (f);";
  case "text_dump"
    out = fullfile (work, "dump.txt");
    fid = fopen (out, "w"); fputs (fid, "old\n"); fclose (fid);
    M = rand (1000, 10000);   # about a second a call, polled every half second
    call = "text_dump (M, out, ' %.17g');";
endswitch
printf ("started\n"); fflush (stdout);
done = false;
while (! done)
  try
    eval (call);
  catch err
    if (strcmp (err.identifier, [module ":interrupted"]))
      printf ("caught %s\n", err.identifier);
      done = true;
    else
      printf ("other error [%s] %s\n", err.identifier, err.message);
      exit (2);
    endif
  end_try_catch
endwhile
if (strcmp (module, "text_dump"))
  # The old file, or what a call that ended before the interrupt wrote.
  left = fileread (out);
  if (! (strcmp (left, "old\n") || numel (strfind (left, "\n")) == 1000))
    printf ("old file not kept\n");
    exit (3);
  endif
  if (numel (dir (fullfile (work, ".dump.txt.tmp*"))) > 0)
    printf ("new file left beside it\n");
    exit (3);
  endif
endif
printf ("after: %g\n", lse_combine ([0 0]));
OCTAVE

attempt() {  # module: 0 when the module's call was interrupted cleanly
  local module=$1 log="$work/$1.log" pid rc
  MEX_DIR=$mex MODULE=$module WORK=$work \
    octave-cli -q -H --no-window-system "$work/session.m" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do grep -q started "$log" && break; sleep 0.1; done
  # Early in the first call, far from its end.
  sleep 0.3
  kill -INT "$pid" 2>/dev/null
  # Generous: the call should end well within a second.
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; wait "$pid"
    echo "$module: still running 15 s after the interrupt"; cat "$log"; return 2
  fi
  wait "$pid"; rc=$?
  if [ "$rc" -eq 0 ] && grep -q "caught $module:interrupted" "$log" && grep -q "after: 0.693147" "$log"; then
    echo "$module: interrupted cleanly"; return 0
  fi
  echo "$module: exit $rc"; cat "$log"
  grep -q "^started$" "$log" && [ "$(wc -l <"$log")" -le 2 ] && return 1   # Octave's own interrupt
  return 2
}

status=0
for module in hmm_smooth text_to_bits text_dump; do
  ok=1
  for _ in 1 2 3; do
    attempt "$module"; rc=$?
    [ $rc -eq 0 ] && { ok=0; break; }
    [ $rc -eq 2 ] && break
    echo "$module: the signal missed the call; again"
  done
  [ $ok -eq 0 ] || status=1
done
exit $status
