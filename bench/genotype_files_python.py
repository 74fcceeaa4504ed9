"""bed_slice through the Python module against a NumPy .bed decoder of the
kind users write (np.fromfile + a 256 x 4 lookup table), in one run. Python
hands the result over without a copy, so this is the reader's own speed.
Usage: genotype_files_python.py BED NSAMPLE NSNP   (snp_kernels on PYTHONPATH)
"""
import sys
import time

import numpy as np

import snp_kernels


def numpy_decode(bed, n, m, snps):
    block = (n + 3) // 4
    lut = np.array([2.0, np.nan, 1.0, 0.0])
    b = np.arange(256)
    quad = lut[np.stack([(b >> s) & 3 for s in (0, 2, 4, 6)], axis=1)]   # 256 x 4
    raw = np.fromfile(bed, dtype=np.uint8, offset=3).reshape(m, block)[np.asarray(snps) - 1]
    return quad[raw].reshape(len(snps), 4 * block)[:, :n].T


def best(f, runs=5):
    f()
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return sorted(times)[len(times) // 2]


def main():
    bed, n, m = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rows = np.arange(1, n + 1)
    rng = np.random.default_rng(4)
    for label, snps in (("every cell", np.arange(1, m + 1)),
                        ("100 scattered SNPs", np.sort(rng.choice(np.arange(1, m + 1), 100, replace=False)))):
        ours = snp_kernels.octave.bed_slice(bed, rows, snps)
        if not np.array_equal(ours, numpy_decode(bed, n, m, snps), equal_nan=True):
            sys.exit("genotype_files_python: bed_slice differs from the NumPy decoder")
        t = best(lambda: snp_kernels.octave.bed_slice(bed, rows, snps))
        t_np = best(lambda: numpy_decode(bed, n, m, snps))
        cells = n * len(snps)
        print(f"{label + ', Python':<38} {1e3 * t:11.3f} {1e3 * t_np:11.3f} "
              f"{cells / t / 1e6:9.1f} Mcells/s  {'NumPy fromfile + lookup':<28} {t_np / t:7.1f}x")


if __name__ == "__main__":
    main()
