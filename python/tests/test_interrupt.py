"""Ctrl-C during a long call: SIGINT ends the call within a fraction of a
second and raises what Python would raise between two bytecodes (the
module's Interrupted, a KeyboardInterrupt, for the default handler; the
user's own exception for a handler that raises one), and a handler that
raises nothing lets the call finish. Each case runs in a subprocess that
says when its call starts; the call alone would take minutes."""
import os
import signal
import subprocess
import sys
import time

import pytest

CHILD = r"""
import signal, sys, time
import numpy as np
import snp_kernels as sk

handler, call = sys.argv[1], sys.argv[2]
if handler == "raises":
    def on_sigint(*_):
        raise RuntimeError("from the handler")
    signal.signal(signal.SIGINT, on_sigint)
elif handler == "ignores":
    signal.signal(signal.SIGINT, lambda *_: print("handled", flush=True))
n, T = 200, int(sys.argv[3])
rng = np.random.default_rng(1)
Em = np.asfortranarray(rng.random((n, T)))
St = np.asfortranarray(rng.random((n, 2 * n)))
Ev = np.asfortranarray(rng.random((T - 1, 2)))
f = {"smooth": sk.hmm_smooth, "decode": sk.hmm_decode}[call]
print("ready", flush=True)
t = time.monotonic()
try:
    f(Em, St, Ev, n, T, nargout=2)
    print("returned", flush=True)
except BaseException as e:
    print(type(e).__name__, isinstance(e, KeyboardInterrupt), getattr(e, "identifier", None),
          str(e), flush=True)
"""

# (handler, call, steps, lines expected after "ready")
CASES = [
    ("default", "smooth", 100000, ["Interrupted True hmm_smooth:interrupted Interrupted by the user"]),
    ("default", "decode", 100000, ["Interrupted True hmm_decode:interrupted Interrupted by the user"]),
    ("raises", "smooth", 100000, ["RuntimeError False None from the handler"]),
    # A short call: the handler runs, the call goes on to its result.
    ("ignores", "smooth", 4000, ["handled", "returned"]),
]


@pytest.mark.parametrize("handler,call,steps,expected", CASES)
def test_sigint_during_call(handler, call, steps, expected):
    child = subprocess.Popen([sys.executable, "-c", CHILD, handler, call, str(steps)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(0.3)  # the call is under way: the arrays are made before "ready"
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
        waited = time.monotonic() - sent
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert out.splitlines() == expected, err
    if handler != "ignores":
        # Uninterrupted, the call takes minutes.
        assert waited < 20, waited
