// The help of each call: the calling forms and examples of the Octave help
// (matlab/<name>.m), in Python form.
#pragma once

namespace snp::python::doc {

constexpr const char* kArrays = R"doc(

Arrays: float64 (uint8 for packed matrices) in column-major (Fortran)
order are read in place; any other layout, and any dtype that float64
holds exactly (bool, integers up to 32 bits, float16/32, 64-bit integers
whose values all convert exactly), is converted once. Anything else
(complex, object, str, ...) is refused with the module's message. An array
is seen as Octave sees it: rows are its first extent, columns the product
of the others; a 1-d array is one row. Results are 2-d float64 arrays of
the Octave shapes, in column-major order. Errors are those of
snp_kernels.errors (a missing file a FileNotFoundError, and so on), with
the module's message and .identifier "<module>:<reason>". The GIL is released while the kernel runs; the calls
keep no state, so threads may call them at once.)doc";

constexpr const char* lse_combine = R"doc(lse_combine(x) -> (1, 1) array
lse_combine(x, y) -> array of x's rows and columns

Log-sum-exp kept in the natural-log domain. With one input, a vector (one
row, or one column, or empty), returns log(sum(exp(x))) folded in storage
order from -realmax (not -inf): an empty x, or one of only -inf, gives
-realmax. With two, returns log(exp(x) + exp(y)) element by element; y is
1 x 1 or of x's rows and columns. Any other number of inputs returns None
and raises nothing.

Example:
  >>> lse_combine([-1000, -1001, -1002])      # where log(sum(exp(x))) is -inf
  array([[-999.59239403]])
  >>> lse_combine(np.array([[0., 1.], [2., 3.]]), 0)   # log(exp(x) + 1)
)doc";

constexpr const char* allele_cost = R"doc(allele_cost(X, G, coef, W, param) -> (1, 1) array

Weighted negative log-likelihood of genotypes under a logistic
allele-frequency model: at SNP i the allele has frequency
f = 1/(1 + exp(-q)) with q = coef['A'][i, :] @ x + coef['B'][i] at a
candidate location x; a genotype (0, 1 or 2 copies) takes one copy from a
paternal and one from a maternal candidate, each pair weighted per SNP.

  X      nDim x nCols coordinates, one column per candidate (paternal
         first, then maternal; with isSame only the paternal columns);
         only its element count is checked.
  G      nSnp genotypes (row or column), truncated toward zero: 0, 1, 2.
  coef   mapping (dict) with 'A' (nSnp x nDim) and 'B' (nSnp).
  W      (nPaternal*nMaternal) x nSnp pair weights.
  param  mapping with 'nSnp', 'nDim', 'nPaternal', 'nMaternal', 'isSame'
         (Python or NumPy numbers, truncated toward zero to 32 bits).

Example (one SNP, one candidate of each kind at the origin):
  >>> P = dict(nSnp=1, nDim=1, nPaternal=1, nMaternal=1, isSame=0)
  >>> allele_cost([0, 0], 0, dict(A=1, B=0), 1, P)     # 2*log(2)
  array([[1.38629436]])
)doc";

constexpr const char* allele_slope = R"doc(allele_slope(X, G, coef, W, param, *, nargout=2) -> (grad, hess)
allele_slope(X, G, coef, W, param, nargout=1) -> grad

Exact gradient (N x 1) and dense Hessian (N x N) of allele_cost over the
coordinates of every candidate slot, N = (nPaternal + nMaternal)*nDim
(paternal slots first; with isSame the maternal candidates read the
paternal columns of X but keep their own slots). With nargout=1 only the
gradient is formed. Inputs and errors are those of allele_cost, with
identifiers allele_slope:<reason>; "Input is not feasible" also when N*N
reaches 2^31.

Example (one SNP of genotype 2 at the origin):
  >>> P = dict(nSnp=1, nDim=1, nPaternal=1, nMaternal=1, isSame=0)
  >>> g, H = allele_slope([0, 0], 2, dict(A=1, B=0), 1, P)
  >>> g.ravel(), H            # [-0.5, -0.5], diag([0.25, 0.25])

A Newton step on the candidate locations:
  x = x - np.linalg.solve(H, g).reshape(x.shape, order='F')
)doc";

constexpr const char* hmm_smooth = R"doc(hmm_smooth(Em, St, Ev, n, T, logflag=0, *, nargout=4) -> (post, logZ, alpha, beta)

Log-domain forward-backward over n states and T positions. The first
state is uniform (log(1/n)); the step from state a at t to state b at t+1
scores the sum over event kinds k with St[a, k*n + b] > 0 of that weight
times log(Ev[t, k]).

  Em       n x T emission probabilities (their logs when logflag != 0)
  St       n x (K*n) structure weights, K = 2 or 4 blocks of n x n
  Ev       (T-1) x K event probabilities (logs when logflag != 0)
  n, T     counts, truncated toward zero
  logflag  optional, truncated toward zero; 0 = probabilities

Outputs, each computed only when nargout reaches it (nargout=1 returns
post alone, nargout=0 returns None): post (n x T posteriors), logZ (1 x 1
log-likelihood), alpha and beta (n x T forward and backward tables).
Log-sums start at -realmax, so a column with no possible state holds
-realmax rather than -inf.

Example:
  >>> Em = np.array([[0.9, 0.2, 0.8], [0.1, 0.8, 0.2]])
  >>> St = np.array([[1., 0, 0, 1], [0, 1, 1, 0]])  # kind 1: stay, kind 2: switch
  >>> Ev = np.array([[0.9, 0.1], [0.9, 0.1]])
  >>> post, logZ = hmm_smooth(Em, St, Ev, 2, 3, nargout=2)
  >>> # post = [[0.8728 0.7642 0.8161], [0.1272 0.2358 0.1839]], logZ = -2.5333
)doc";

constexpr const char* hmm_decode = R"doc(hmm_decode(Em, St, Ev, n, T, logflag=0, *, nargout=2) -> (path, score)

Viterbi over the model of hmm_smooth: path (1 x T, 0-based state numbers
as doubles) and its log score (1 x 1). Ties go to the lowest state; a
candidate must exceed -realmax to be chosen. With n = 0 the path is all
NaN and the score -realmax. nargout=1 returns the path alone.

Example:
  >>> path, score = hmm_decode(Em, St, Ev, 2, 3)    # the model of hmm_smooth
  >>> # path = [[0, 0, 0]] (0-based), score = -2.8418
)doc";

constexpr const char* text_slice = R"doc(text_slice(file, rows, cols) -> array of len(rows) x len(cols)

Chosen rows (line numbers, from 1) and columns (value numbers within the
line, from 1) of a numeric text matrix file (one row per line, values
separated by blanks or tabs), read in one forward pass that stops after
the last wanted line. rows and cols: arrays of real numbers of any shape
(Python lists of ints work), non-decreasing, truncated toward zero; a
repeated index repeats its row or column; an empty list gives an empty
result without opening the file. Values read as C's strtod reads them in
the C locale; a value with no number in front ('NA') reads as 0, and the
call then warns once (SnpKernelsWarning, identifier text_slice:notNumber)
with how many and where the first was. A byte-order mark at the start is
skipped; a gzip file is read as its text. file: str, bytes or os.PathLike
("~" is the home folder, as in Octave).

Example:
  >>> open('m.txt', 'w').write('16 2 3 13\n5 11 10 8\n9 7 6 12\n4 14 15 1\n')
  >>> text_slice('m.txt', [2, 4], [1, 3])          # [[5, 10], [4, 15]]
)doc";

constexpr const char* text_to_bits = R"doc(text_to_bits(file) -> (packed, R, C)

Reads a 0/1 text matrix file into a packed uint8 matrix of R rows and
floor((C-1)/8)+1 byte columns, eight values per byte: value (r, c)
(0-based) is bit c % 8 of packed[r, c // 8], least significant first. R and
C come back as 1 x 1 float64 arrays. Lines starting with '#' are comments;
a value sets its bit when it reads as the integer 1 (1, 01, +1, 1.7); values
other than 0 and 1 give one warning (text_to_bits:notBit). A file with no
data rows gives a 0 x 1 matrix with R = C = 0. A gzip file is read as its
text, decompressed in each pass.

Example:
  >>> open('b.txt', 'w').write('# two rows\n1 0 1 1 0 0 0 0 1\n0 1 0 0 0 0 0 0 0\n')
  >>> P, R, C = text_to_bits('b.txt')     # P = uint8([[13, 1], [2, 0]]), R = 2, C = 9
)doc";

constexpr const char* text_size = R"doc(text_size(file) -> (R, C)

The data rows and the values per data row of a text matrix file, in one
pass, by the readers' rules: lines starting with '#' are comments, every
data row must have as many values as the first; a byte-order mark is
skipped, a gzip file is read as its text. R and C come back as 1 x 1
float64 arrays.

Example:
  >>> open('s.txt', 'w').write('# t\n1 0 1\n0 1 1\n')
  >>> R, C = text_size('s.txt')     # R = 2, C = 3
)doc";

constexpr const char* bits_slice = R"doc(bits_slice(packed, rows, cols) -> uint8 array of len(rows) x len(cols)

The 0/1 values at the given rows and columns (1-based, any order, repeats
allowed, truncated toward zero) of a packed matrix from text_to_bits:
value (r, c) is bit (c-1) % 8 of packed[r-1, (c-1)//8]. packed must be a
uint8 array (never converted: other dtypes are refused); rows run from 1
to P, columns from 1 to 8*Q.

Example:
  >>> P = np.array([[13, 1]], dtype=np.uint8)    # the row 1 0 1 1 0 0 0 0 1
  >>> bits_slice(P, 1, range(1, 10))            # [[1 0 1 1 0 0 0 0 1]]
)doc";

constexpr const char* text_dump = R"doc(text_dump(M, file, fmt) -> None

Writes the rows of M to file, one line per row, every value printed with
the number format fmt (exactly one double: literal text, %% and one
conversion %[flags][width][.precision][l]C with C in f F e E g G a A;
width and precision at most 16777216; the exact text ' %d' is taken as
' %.0f'). The file is created or replaced whole (a new file beside it,
renamed over it once written and flushed: a failed or interrupted call
leaves the old file as it was); the bytes are those C's printf prints.

Example:
  >>> text_dump([[1, 2], [3, 4]], 'm.txt', ' %d')     # lines " 1 2" and " 3 4"
  >>> text_dump(np.random.rand(3, 3), 'r.txt', '%.17g ')   # reads back exactly
)doc";

constexpr const char* bed_info = R"doc(bed_info(file) -> (nSample, nSnp)

The sample count (lines of NAME.fam) and SNP count (lines of NAME.bim) of
the PLINK binary genotype file NAME.bed, as 1 x 1 float64 arrays, after
checking its magic bytes 0x6c 0x1b 0x01 (SNP-major; sample-major files,
files without the magic and PLINK 2 .pgen files are refused, each with
its own message) and its size, exactly 3 + nSnp * ceil(nSample / 4).
file: str, bytes or os.PathLike.

Example (3 samples, 2 SNPs):
  >>> open('g.bed', 'wb').write(bytes([108, 27, 1, 24, 47]))
  >>> open('g.fam', 'w').write('f1 i1 0 0 0 -9\nf2 i2 0 0 0 -9\nf3 i3 0 0 0 -9\n')
  >>> open('g.bim', 'w').write('1\tsnp1\t0\t100\tG\tA\n1\tsnp2\t0\t200\tG\tA\n')
  >>> bed_info('g.bed')                             # (3, 2) as 1 x 1 arrays
)doc";

constexpr const char* bed_slice = R"doc(bed_slice(file, rows, cols[, count]) -> array of len(rows) x len(cols)

Genotypes of the chosen samples (rows: 1-based .fam lines) at the chosen
SNPs (cols: 1-based .bim lines) of a PLINK .bed file, checked as bed_info
checks it: the count 0, 1, 2 of the A1 allele (.bim column 5, as
plink1.9 --recode A), or of A2 (column 6) with count='A2'; NaN for a
missing call. rows and cols: arrays of whole numbers of any shape, in any
order, with repeats (Python lists of ints work). Only the wanted SNP
blocks are read; a file changed or cut short meanwhile is refused. For a
0-based index, add 1.

Example (the file of bed_info's example):
  >>> bed_slice('g.bed', [1, 2, 3], [1, 2])         # [[2, 0], [1, 0], [nan, 1]]
  >>> bed_slice('g.bed', [3, 1, 3], [2], 'A2')      # [[1], [2], [1]]
)doc";

constexpr const char* vcf_slice = R"doc(vcf_slice(file, samples, records[, field]) -> (G, names)

Genotypes of a VCF, bgzipped VCF or BCF file (through htslib): G is
len(samples) x (records chosen), the count of non-reference alleles in each
GT call (haploid calls 0/1), NaN where any allele is missing; names the
list of the chosen samples' names. samples: 1-based positions in the
header's sample list. records: 1-based record numbers in file order (any
order, repeats), or a region str 'chr', 'chr:beg' or 'chr:beg-end' (every
overlapping record; a .vcf.gz needs its .tbi/.csi, a BCF its .csi; a plain
VCF is scanned). field='DS' reads dosages instead. A multi-allelic
record is refused with its CHROM:POS named.

Example:
  >>> open('v.vcf', 'w').write('##fileformat=VCFv4.2\n##contig=<ID=1>\n'
  ...   '##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">\n'
  ...   '#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tann\tbob\tcy\n'
  ...   '1\t100\trs1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t./.\n'
  ...   '1\t200\trs2\tC\tT\t.\t.\t.\tGT\t0|0\t1|0\t0/1\n')
  >>> G, names = vcf_slice('v.vcf', [3, 1], [1, 2])  # [[nan, 1], [1, 0]], ['cy', 'ann']
  >>> vcf_slice('v.vcf', [2], '1:150-250')[0]      # [[1]]
)doc";

}  // namespace snp::python::doc
