"""Many individuals placed across Dask workers, bit-identical to the serial run.

Each individual is an independent Newton run over allele_cost/allele_slope
(snp_kernels.place_individuals, both parents at one place); each task reads
its own rows of the genotype file with text_slice. Run after building (or
after pip install .):

    PYTHONPATH=build/python /usr/bin/python3 examples/place_many_dask.py \\
        --individuals 2000 --snps 20000 --workers 1 2 4 8

With --scheduler tcp://host:8786 the same tasks go to a running cluster
(the workers need snp_kernels and the study folder at the same path).

The local cluster listens on 127.0.0.1 only (scheduler, workers and their
HTTP endpoints), keeps its worker space in the run's temporary folder, and
leaves nothing behind when the run is stopped by INT, TERM or HUP.
"""
import argparse
import multiprocessing
import os
import shutil
import signal
import sys
import tempfile
import time

import numpy as np

import snp_kernels
from snp_kernels import octave as sk  # the Octave forms: the same steps as the Octave example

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
    # Newton runs to convergence, both parents at one place: the arithmetic
    # of the Octave place_individuals, so both engines give the same bits.
    X, _, _ = snp_kernels.place_individuals(G, dict(A=A, B=B.reshape(-1)))
    return np.asfortranarray(X.T)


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

    # TERM and HUP unwind like Ctrl-C: the cluster closes and the temporary
    # folder (study and worker space) is removed; a second signal does not
    # cut the clean-up short. It is caught and dropped, not ignored: an
    # ignored signal stays ignored in every process started from here on,
    # and a worker its nanny restarts during the clean-up would then outlive
    # TERM, hanging the exit that waits for it.
    def stop(signum, frame):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            signal.signal(sig, lambda *_: None)
        sys.exit(128 + signum)

    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, stop)

    clusters = []

    class Cluster(LocalCluster):
        # Known from its first moment: a signal during its start leaves no
        # handle to close it by, and its nannies would go on restarting
        # workers (which write lock files into their space).
        def __init__(self, *args, **kwargs):
            clusters.append(self)
            super().__init__(*args, **kwargs)

    tmp = tempfile.mkdtemp()
    try:
        run(a, tmp, Client, Cluster)
    finally:
        for cluster in clusters:
            try:
                cluster.close(timeout=10)
            except Exception:  # noqa: BLE001 - a cluster cut short in its start
                pass
        # A signal can leave a cluster unclosed, its nannies and their
        # workers still running (and writing lock files into their space).
        # The nannies live in this process, on the cluster's event loop:
        # stop that loop, so that none restarts a worker, then end every
        # process below this one before the space goes.
        for cluster in clusters:
            stop_loop(cluster)
        end_descendants()
        # Workers that were ending may still write into their space while
        # it goes: try again until the folder is gone.
        for attempt in range(50):
            shutil.rmtree(tmp, ignore_errors=True)
            if not os.path.exists(tmp):
                break
            time.sleep(0.1)


def stop_loop(cluster, wait=5.0):
    try:
        loop = cluster.loop
        running = loop.asyncio_loop.is_running
        if not running():
            return
        loop.add_callback(loop.stop)    # the one call safe from another thread
    except Exception:  # noqa: BLE001 - a cluster cut short before its loop
        return
    deadline = time.monotonic() + wait
    while running() and time.monotonic() < deadline:
        time.sleep(0.05)


def descendants():
    """Pids of every process below this one (from /proc; none elsewhere)."""
    parent = {}
    try:
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                    parent[int(entry)] = int(fields[1])
                except (OSError, IndexError, ValueError):
                    pass
    except OSError:
        return []
    found, todo = [], [os.getpid()]
    while todo:
        p = todo.pop()
        kids = [c for c, pp in parent.items() if pp == p]
        found += kids
        todo += kids
    return found


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def tracker(pid):
    # multiprocessing's resource tracker cleans up after this process when
    # it exits; it must outlive the rest.
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return b"resource_tracker" in f.read()
    except OSError:
        return False


def send(pids, sig):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except OSError:
            pass


def end_descendants(wait=5.0):
    # The nannies first, by KILL, so that none starts a new worker; then
    # their workers (found before, as they are no longer below this
    # process once their nanny is gone), by TERM, then KILL.
    pids = [p for p in descendants() if not tracker(p)]
    nannies = [c.pid for c in multiprocessing.active_children()]
    send(nannies, signal.SIGKILL)
    send([p for p in pids if p not in nannies], signal.SIGTERM)
    deadline = time.monotonic() + wait
    while True:
        multiprocessing.active_children()   # reaps the ended children
        late = [p for p in descendants() if p not in pids and not tracker(p)]
        send(late, signal.SIGKILL)
        pids = [p for p in pids + late if running(p)]
        if not pids:
            return
        if time.monotonic() > deadline:
            send(pids, signal.SIGKILL)
            deadline = time.monotonic() + wait
        time.sleep(0.1)


def run(a, tmp, Client, LocalCluster):
    """The study, its serial run and each parallel run, in the folder tmp."""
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
            # Every listener on the loopback address: the scheduler's and
            # each worker's HTTP server bind to all addresses unless told.
            cluster = LocalCluster(n_workers=w, threads_per_worker=1, processes=True,
                                   host="127.0.0.1",
                                   scheduler_kwargs=dict(dashboard=False,
                                                         dashboard_address="127.0.0.1:0"),
                                   worker_dashboard_address="127.0.0.1:0",
                                   local_directory=os.path.join(tmp, "workers"))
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
