#!/usr/bin/env python3
"""numpy peer for the text reader benchmarks: prints the median seconds of
`reps` runs and the peak memory (KiB) of one run, for
  bits FILE REPS     loadtxt of a 0/1 table, then packbits(bitorder='little')
  numeric FILE REPS  loadtxt of a numeric table
Exits 2 when numpy is missing."""
import statistics
import sys
import time

try:
    import numpy as np
except ImportError:
    sys.exit(2)


def rss_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def run(mode, path):
    if mode == "bits":
        m = np.loadtxt(path, dtype=np.uint8, comments="#")
        return np.packbits(m, axis=1, bitorder="little")
    return np.loadtxt(path, dtype=np.float64)


def main():
    mode, path, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])
    before = rss_kib("VmRSS:")
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
        peak_ok = True
    except OSError:
        peak_ok = False
    times = []
    for _ in range(reps):
        t0 = time.perf_counter()
        run(mode, path)
        times.append(time.perf_counter() - t0)
        if len(times) == 1 and peak_ok:
            peak = rss_kib("VmHWM:") - before
    print(statistics.median(times), peak if peak_ok else "nan")


if __name__ == "__main__":
    main()
