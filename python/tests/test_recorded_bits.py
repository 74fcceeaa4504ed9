"""The Python module gives the bits recorded for the Octave modules
(tests/octave/recorded_bits.txt, from tests/octave/bit_problems.m) on the
same problems, their inputs formed here with the C library's sin, cos and
log (Python's math module) exactly as Octave forms them. Run as a script
(python test_recorded_bits.py RECORDED_FILE) it checks an installed
module the same way."""
import math
import pathlib
import struct
import sys

import numpy as np

from snp_kernels import octave as sk  # the Octave forms, as the recorded problems call them


def col(values, rows, cols):
    return np.array(values, dtype=np.float64).reshape((rows, cols), order="F")


def u(n, k):
    return [0.5 + 0.45 * math.sin(i * k + k) for i in range(1, n + 1)]


def bit_problems():
    out = []
    out.append(("lse_combine fold", sk.lse_combine([10 * math.sin(i) for i in range(1, 258)])))
    x = col([5 * math.sin(i) for i in range(1, 61)], 6, 10)
    y = col([5 * math.cos(i) for i in range(1, 61)], 6, 10)
    out.append(("lse_combine pairs", sk.lse_combine(x, y)))
    out.append(("lse_combine scalar", sk.lse_combine([3 * math.sin(i) for i in range(1, 34)], 0.25)))
    nSnp, nDim = 97, 2
    P = dict(nSnp=nSnp, nDim=nDim, nPaternal=2, nMaternal=3, isSame=0)
    C = dict(A=col([math.sin(i) for i in range(1, nSnp * nDim + 1)], nSnp, nDim),
             B=np.array([0.3 * math.cos(i) for i in range(1, nSnp + 1)]))
    X = col([math.cos(i * 0.7) for i in range(1, nDim * 5 + 1)], nDim, 5)
    G = [float(i % 3) for i in range(1, nSnp + 1)]
    W = col(u(6 * nSnp, 0.37), 6, nSnp)
    out.append(("allele_cost", sk.allele_cost(X, G, C, W, P)))
    g, H = sk.allele_slope(X, G, C, W, P)
    out += [("allele_slope gradient", g), ("allele_slope hessian", H)]
    n, T = 4, 41
    Em = col(u(n * T, 0.91), n, T)
    mask = np.array([[math.sin(i * j) > -0.3 for j in range(1, 2 * n + 1)] for i in range(1, n + 1)])
    St = col(u(n * 2 * n, 1.3), n, 2 * n) * mask
    Ev = col(u((T - 1) * 2, 0.53), T - 1, 2)
    post, logZ, alpha, beta = sk.hmm_smooth(Em, St, Ev, n, T)
    out += [("hmm_smooth posteriors", post), ("hmm_smooth logZ", logZ),
            ("hmm_smooth alpha", alpha), ("hmm_smooth beta", beta)]
    path, score = sk.hmm_decode(Em, St, Ev, n, T)
    out += [("hmm_decode path", path), ("hmm_decode score", score)]
    log = np.vectorize(math.log)
    _, logZ_log = sk.hmm_smooth(log(Em), St, log(Ev), n, T, 1, nargout=2)
    out.append(("hmm_smooth log mode", logZ_log))
    return out


def as_line(name, value):
    words = [struct.pack(">d", v).hex() for v in np.asarray(value, dtype=np.float64).ravel(order="F")]
    return f"{name}: {' '.join(words)}"


def differences(recorded):
    want = pathlib.Path(recorded).read_text().strip().split("\n")
    got = [as_line(name, value) for name, value in bit_problems()]
    return [g.split(":")[0] for g, w in zip(got, want) if g != w] + (
        ["line count"] if len(got) != len(want) else [])


def test_the_recorded_bits(repo):
    assert differences(repo / "tests" / "octave" / "recorded_bits.txt") == []


if __name__ == "__main__":
    bad = differences(sys.argv[1])
    print("recorded bits:", "all equal" if not bad else "differ in " + ", ".join(bad))
    sys.exit(1 if bad else 0)
