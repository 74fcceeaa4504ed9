"""numpy's savetxt on the matrix text_dump_bench.m writes: reads the
column-major doubles from a raw file, writes them with the same format, and
prints the seconds savetxt took."""
import sys
import time

import numpy as np

raw, rows, cols, fmt, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
m = np.fromfile(raw, dtype=np.float64).reshape((cols, rows)).T
start = time.perf_counter()
np.savetxt(out, m, fmt=fmt, delimiter="", newline="\n")
print(time.perf_counter() - start)
