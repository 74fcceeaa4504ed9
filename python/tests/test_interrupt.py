"""Ctrl-C during a long call: SIGINT ends the call within a fraction of a
second and raises what Python would raise between two bytecodes (the
module's Interrupted, a KeyboardInterrupt, for the default handler; the
user's own exception for a handler that raises one), and a handler that
raises nothing lets the call finish. Each case runs in a subprocess that
says when its call starts (and which process makes it: a child forked from
a thread other than the main one, where that thread becomes the main one);
the call alone would take minutes, the fold of lse_combine a second."""
import os
import signal
import subprocess
import sys
import time

import pytest

CHILD = r"""
import os, signal, sys, threading, time
import numpy as np
import snp_kernels
from snp_kernels import octave as sk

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
calls = {
    "smooth": lambda: sk.hmm_smooth(Em, St, Ev, n, T, nargout=2),
    "decode": lambda: sk.hmm_decode(Em, St, Ev, n, T, nargout=2),
    "top_level": lambda: snp_kernels.hmm_smooth(Em.T, St.reshape(n, 2, n).transpose(1, 0, 2), Ev),
    "fold": lambda: snp_kernels.lse_combine(X),
}
X = rng.random(2**25) if call == "fold" else None

def run():
    print("ready", os.getpid(), flush=True)
    try:
        calls[call]()
        print("returned", flush=True)
    except BaseException as e:
        print(type(e).__name__, isinstance(e, KeyboardInterrupt), getattr(e, "identifier", None),
              str(e), flush=True)

if handler != "forked":
    run()
else:
    def fork_here():
        pid = os.fork()
        if pid == 0:
            run()
            os._exit(0)
        os.waitpid(pid, 0)
    t = threading.Thread(target=fork_here)
    t.start()
    t.join()
"""

# (handler, call, steps, lines expected after "ready")
CASES = [
    ("default", "smooth", 100000, ["Interrupted True hmm_smooth:interrupted Interrupted by the user"]),
    ("default", "decode", 100000, ["Interrupted True hmm_decode:interrupted Interrupted by the user"]),
    ("raises", "smooth", 100000, ["RuntimeError False None from the handler"]),
    # A short call: the handler runs, the call goes on to its result.
    ("ignores", "smooth", 4000, ["handled", "returned"]),
    ("default", "top_level", 100000, ["Interrupted True hmm_smooth:interrupted Interrupted by the user"]),
    ("default", "fold", 2, ["Interrupted True lse_combine:interrupted Interrupted by the user"]),
    ("forked", "smooth", 100000, ["Interrupted True hmm_smooth:interrupted Interrupted by the user"]),
]


@pytest.mark.parametrize("handler,call,steps,expected", CASES)
def test_sigint_during_call(handler, call, steps, expected):
    child = subprocess.Popen([sys.executable, "-c", CHILD, handler, call, str(steps)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    try:
        word, pid = child.stdout.readline().split()
        assert word == "ready"
        time.sleep(0.3 if call != "fold" else 0.1)  # the call is under way
        sent = time.monotonic()
        os.kill(int(pid), signal.SIGINT)
        out, err = child.communicate(timeout=60)
        waited = time.monotonic() - sent
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert out.splitlines() == expected, err
    if handler != "ignores" and call != "fold":
        # Uninterrupted, the call takes minutes.
        assert waited < 20, waited
