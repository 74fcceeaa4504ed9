#!/usr/bin/env bash
# Wall time of placing a generated study at 1, 2, 4, 8 workers with both
# engines (octave-parallel, Dask) and on 1 and 2 octave-parallel cluster
# nodes with 1, 2, 4 local workers each, every run checked bit for bit against its
# serial run, and the cost of one small call (1 SNP) from Python and from
# Octave. Sizes: SNP_BENCH_IND individuals, SNP_BENCH_SNP SNPs.
set -euo pipefail
cd "$(dirname "$0")/.."
ind=${SNP_BENCH_IND:-2000}
snp=${SNP_BENCH_SNP:-20000}
export PYTHONPATH=build/python PYTHONDONTWRITEBYTECODE=1
echo "== octave-parallel (pararrayfun)"
octave-cli -q -H --no-window-system --eval \
  "n_ind = $ind; n_snp = $snp; workers = [1 2 4 8]; run('examples/place_many_octave.m')"
echo "== octave-parallel cluster (pserver nodes on this machine, netcellfun)"
SNP_CLUSTER_TMP=build examples/cluster_nodes.sh 2 octave-cli -q -H --no-window-system --eval \
  "n_ind = $ind; n_snp = $snp; nodes = [1 2]; local_jobs = [1 2 4]; run('examples/place_many_cluster.m')"
echo "== Dask LocalCluster"
/usr/bin/python3 examples/place_many_dask.py --individuals "$ind" --snps "$snp" --workers 1 2 4 8
echo "== one call of allele_cost with 1 SNP"
/usr/bin/python3 - <<'PY'
import timeit, snp_kernels
from snp_kernels import octave as sk
P = dict(nSnp=1, nDim=1, nPaternal=1, nMaternal=1, isSame=0); C = dict(A=1.0, B=0.0)
import numpy as np
X = np.zeros((1, 2), order="F")
n = 200000
t = min(timeit.repeat(lambda: sk.allele_cost(X, 0.0, C, 1.0, P), number=n, repeat=5)) / n
print(f"python  {t * 1e6:8.3f} us per call (Octave form)")
A, B, W, G = np.ones((1, 1)), np.zeros(1), np.ones((1, 1, 1)), np.zeros(1)
t2 = min(timeit.repeat(lambda: snp_kernels.allele_cost(X, G, A, B, W), number=n, repeat=5)) / n
print(f"python  {t2 * 1e6:8.3f} us per call (top level; {t2 / t:.2f} x the Octave form)")
PY
octave-cli -q -H --no-window-system --eval '
addpath build/oct;
P = struct("nSnp",1,"nDim",1,"nPaternal",1,"nMaternal",1,"isSame",0); C = struct("A",1,"B",0);
X = [0 0]; n = 200000; best = Inf;
for r = 1:5
  tic; for k = 1:n, allele_cost(X, 0, C, 1, P); end; best = min(best, toc / n);
end
printf("octave  %8.3f us per call\n", best * 1e6);'
