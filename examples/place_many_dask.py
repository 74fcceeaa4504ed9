"""Many individuals placed across Dask workers, bit-identical to the serial run.

Each individual is an independent Newton run over allele_cost/allele_slope
(both parents at one place, as in examples/locate_individual.m); each task
reads its own rows of the genotype file with text_slice. Run after building
(or after pip install .):

    PYTHONPATH=build/python /usr/bin/python3 examples/place_many_dask.py \\
        --individuals 2000 --snps 20000 --workers 1 2 4 8

With --scheduler tcp://host:8786 the same tasks go to a running cluster
(the workers need snp_kernels and the study folder at the same path).
"""
import argparse
import os
import tempfile
import time

import numpy as np

from snp_kernels import octave as sk  # the Octave forms: the same steps as the Octave example

STEPS = 8


def make_study(folder, n_ind, n_snp, seed=42):
    """Writes genotypes.txt (one individual per line), coef_A.txt, coef_B.txt."""
    rng = np.random.default_rng(seed)
    A = rng.standard_normal((n_snp, 2))
    B = 0.5 * rng.standard_normal(n_snp)
    where = rng.uniform(-1, 1, (n_ind, 2))
    f = 1 / (1 + np.exp(-(where @ A.T + B)))
    G = (rng.random(f.shape) < f).astype(float) + (rng.random(f.shape) < f)
    sk.text_dump(G, os.path.join(folder, "genotypes.txt"), " %d")
    sk.text_dump(A, os.path.join(folder, "coef_A.txt"), "%.17g ")
    sk.text_dump(B.reshape(-1, 1), os.path.join(folder, "coef_B.txt"), "%.17g ")


def place_rows(folder, first, last, n_snp):
    """Locations (2 x k) of individuals first..last (1-based line numbers)."""
    cols = np.arange(1, n_snp + 1, dtype=float)
    G = sk.text_slice(os.path.join(folder, "genotypes.txt"), np.arange(first, last + 1.0), cols)
    A = sk.text_slice(os.path.join(folder, "coef_A.txt"), cols, [1, 2])
    B = sk.text_slice(os.path.join(folder, "coef_B.txt"), cols, [1])
    coef = dict(A=A, B=B)
    P = dict(nSnp=n_snp, nDim=2, nPaternal=1, nMaternal=1, isSame=1)
    W = np.ones((1, n_snp))
    out = np.zeros((2, G.shape[0]), order="F")
    for k in range(G.shape[0]):
        x = np.zeros((2, 1), order="F")
        g_k = np.ascontiguousarray(G[k, :])  # read in place by every step
        for _ in range(STEPS):
            g, H = sk.allele_slope(x, g_k, coef, W, P)
            gx = g[0:2, 0] + g[2:4, 0]           # both slots read the one column
            h = H[0:2, 0:2] + H[0:2, 2:4] + H[2:4, 0:2] + H[2:4, 2:4]
            # The 2 x 2 Newton step written out: the same operations as the
            # Octave example, so both engines give the same bits.
            det = h[0, 0] * h[1, 1] - h[0, 1] * h[1, 0]
            x[0, 0] -= (h[1, 1] * gx[0] - h[0, 1] * gx[1]) / det
            x[1, 0] -= (h[0, 0] * gx[1] - h[1, 0] * gx[0]) / det
        out[:, k] = x[:, 0]
    return out


def chunks(n_ind, parts):
    edges = np.linspace(0, n_ind, parts + 1).astype(int)
    return [(a + 1, b) for a, b in zip(edges[:-1], edges[1:]) if b > a]


def place_with(client, folder, n_ind, n_snp, parts):
    futures = [client.submit(place_rows, folder, a, b, n_snp, pure=False)
               for a, b in chunks(n_ind, parts)]
    return np.hstack(client.gather(futures))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--individuals", type=int, default=60)
    ap.add_argument("--snps", type=int, default=500)
    ap.add_argument("--workers", type=int, nargs="+", default=[1, 2])
    ap.add_argument("--scheduler", help="address of a running scheduler (else a LocalCluster)")
    ap.add_argument("--folder", help="study folder (default: a temporary one)")
    a = ap.parse_args()

    from dask.distributed import Client, LocalCluster

    with tempfile.TemporaryDirectory() as tmp:
        folder = a.folder or tmp
        make_study(folder, a.individuals, a.snps)
        t0 = time.perf_counter()
        serial = place_rows(folder, 1, a.individuals, a.snps)
        t_serial = time.perf_counter() - t0
        print(f"{a.individuals} individuals, {a.snps} SNPs; serial {t_serial:.3f} s")
        print(f"{'workers':>7} {'seconds':>9} {'speed-up':>9}  same bits as serial")
        all_same = True
        for w in a.workers:
            if a.scheduler:
                client, cluster = Client(a.scheduler), None
            else:
                cluster = LocalCluster(n_workers=w, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None)
                client = Client(cluster)
            try:
                place_with(client, folder, min(a.individuals, 2 * w), a.snps, w)  # warm-up
                t0 = time.perf_counter()
                placed = place_with(client, folder, a.individuals, a.snps, 4 * w)
                t = time.perf_counter() - t0
            finally:
                client.close()
                if cluster:
                    cluster.close()
            same = placed.tobytes() == serial.tobytes()
            all_same &= same
            print(f"{w:>7} {t:>9.3f} {t_serial / t:>9.2f}  {'yes' if same else 'NO'}")
        print("every location has the serial bits" if all_same else "LOCATIONS DIFFER")
        raise SystemExit(0 if all_same else 1)


if __name__ == "__main__":
    main()
