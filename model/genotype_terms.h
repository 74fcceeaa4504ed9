// Per-SNP terms of the genotype model, shared by the objective and its
// derivatives. Offsets are formed in pointer width: the inputs are host
// arrays whose element counts may exceed 32 bits even when every extent fits.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/log_domain.h"
#include "core/matrix_view.h"
#include "core/thread_count.h"
#include "core/vector_math.h"
#include "model/genotype_args.h"

namespace snp {

// The SNPs i0 .. i0 + nb - 1 of a batch by kind: kind[t] 0 for a homozygous
// SNP, 1 for a heterozygous one where there are pairs, -1 otherwise, and
// slot[t] its place among its kind's SNPs, listed in hom_snps / het_snps.
struct batch_kinds {
    int32_t hom = 0, het = 0;
};
inline batch_kinds sort_batch(const double* genotype, int32_t i0, int32_t nb, bool has_pairs, int32_t* kind,
                              int32_t* slot, int32_t* hom_snps, int32_t* het_snps) {
    batch_kinds n;
    for (int32_t t = 0; t < nb; ++t) {
        const int32_t g = genotype_code(genotype[i0 + t]);
        int32_t k = -1;
        if (g == 0 || g == 2) {
            k = 0;
            slot[t] = n.hom;
            hom_snps[n.hom++] = i0 + t;
        } else if (has_pairs) {
            k = 1;
            slot[t] = n.het;
            het_snps[n.het++] = i0 + t;
        }
        kind[t] = k;
    }
    return n;
}

// The inputs of one call as views over the host arrays.
struct genotype_inputs {
    const mat2d* X;           // nDim x nCols candidate coordinates
    const double* genotype;   // nSnp values
    const mat2d* A;           // nSnp x nDim slopes
    const double* B;          // nSnp intercepts
    const mat3d* W;           // nPaternal x nMaternal x nSnp pair weights
};

// The genotype kernels work the SNPs in batches: the candidate terms of
// every SNP of a batch and the pair terms of all its heterozygous SNPs are
// formed together, each exp and log stage as one array call over the batch
// (the calls on a single SNP's few terms wait on each other's latency), and
// only then added up, SNP by SNP in order, every sum in its plain order. A
// batch holds as many SNPs as these bounds allow, at least one; a SNP with
// more pairs is worked alone, its pairs in chunks of kBatchPairs.
constexpr int32_t kBatchPairs = 2048;
constexpr int32_t kBatchColumns = 1024;
constexpr int32_t kBatchSnps = 256;

// Threads that form batches ahead of the in-order sums on the calling
// thread, for `batches` batches and `work` units of work in all (a unit
// costs a few nanoseconds): one per kWorkPerBatchWorker units, at most
// kBatchWorkers and the idle cores less the caller's; none for a call too
// short to repay a thread's start.
constexpr int64_t kWorkPerBatchWorker = int64_t{1} << 15;
constexpr int32_t kBatchWorkers = 4;
inline int32_t batch_workers(int32_t batches, int64_t work) {
    const int64_t w = std::min<int64_t>({int64_t{batches} - 1, work / kWorkPerBatchWorker, kBatchWorkers});
    // The idle cores are read (a file read on Linux) only for a call that
    // could use them.
    if (w < 1) return 0;
    return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(w, int64_t{idle_thread_cap()} - 1)));
}

// SNPs per batch for nSnp SNPs of `pairs` pairs and nCols columns each.
inline int32_t batch_snps(int32_t nSnp, int64_t pairs, int32_t nCols) {
    int64_t nb = kBatchSnps;
    if (pairs > 0) nb = std::min<int64_t>(nb, std::max<int64_t>(1, kBatchPairs / pairs));
    if (nCols > 0) nb = std::min<int64_t>(nb, std::max<int64_t>(1, kBatchColumns / nCols));
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(nb, nSnp)));
}

// Column of X that candidate column c reads: maternal candidates share the
// paternal columns when isSame is set.
inline int32_t candidate_column(int32_t c, const model_dims* dims) {
    return (dims->isSame != 0 && c >= dims->nPaternal) ? c - dims->nPaternal : c;
}

// Sum over d of A(i, d) * X(d, c'), from 0.0, d ascending.
inline double coefAX(const mat2d* A, int32_t i, const mat2d* X, int32_t c,
                     const model_dims* dims) {
    const double* a = A->data + i;
    const double* x = X->data + static_cast<ptrdiff_t>(candidate_column(c, dims)) * X->rows;
    const ptrdiff_t stride = A->rows;
    double sum = 0.0;
    for (int32_t d = 0; d < dims->nDim; ++d) sum = sum + a[d * stride] * x[d];
    return sum;
}

// q and -q of every candidate column c of SNP i, as candidate_q forms them,
// handed to out(c, q, -q); nDim is D when D > 0. With isSame the columns
// are the paternal ones, so column c reads X's column c either way.
template <int D, class Out>
void candidate_columns(const genotype_inputs& in, int32_t i, int32_t nDim, int32_t nCols, Out out) {
    const double* a = in.A->data + i;
    const ptrdiff_t stride = in.A->rows;
    const double b = in.B[i];
    const double* X = in.X->data;
    const ptrdiff_t rows = in.X->rows;
    if constexpr (D > 0) {
        double row[static_cast<size_t>(D)];
        for (int32_t d = 0; d < D; ++d) row[d] = a[d * stride];
        for (int32_t c = 0; c < nCols; ++c) {
            const double* x = X + c * rows;
            double dot = 0.0;
            for (int32_t d = 0; d < D; ++d) dot = dot + row[d] * x[d];
            out(c, dot + b, -dot - b);
        }
    } else {
        for (int32_t c = 0; c < nCols; ++c) {
            const double* x = X + c * rows;
            double dot = 0.0;
            for (int32_t d = 0; d < nDim; ++d) dot = dot + a[d * stride] * x[d];
            out(c, dot + b, -dot - b);
        }
    }
}

// probRow of every paternal j into r and probCol of every maternal k into
// c, for SNP i: sums from 0.0, k (resp. j) ascending.
inline void marginals(const mat3d* W, int32_t i, int32_t nP, int32_t nM, double* r, double* c) {
    const double* w = W->data + static_cast<ptrdiff_t>(i) * W->dim1 * W->dim2;
    for (int32_t j = 0; j < nP; ++j) r[j] = 0.0;
    for (int32_t k = 0; k < nM; ++k) {
        const double* wk = w + static_cast<ptrdiff_t>(k) * nP;
        double sum = 0.0;
        for (int32_t j = 0; j < nP; ++j) {
            r[j] = r[j] + wk[j];
            sum = sum + wk[j];
        }
        c[k] = sum;
    }
}

// First element of SNP i's weight column, W(0, 0, i).
inline const double* weight_column(const mat3d* W, int32_t i) {
    return W->data + static_cast<ptrdiff_t>(i) * W->dim1 * W->dim2;
}

// Paternal marginal: sum over k of W(j, k, i), k ascending.
inline double probRow(const mat3d* W, int32_t j, int32_t i, const model_dims* dims) {
    const double* w = weight_column(W, i) + j;
    const ptrdiff_t stride = W->dim1;
    double sum = 0.0;
    for (int32_t k = 0; k < dims->nMaternal; ++k) sum = sum + w[k * stride];
    return sum;
}

// Maternal marginal: sum over j of W(j, k, i), j ascending.
inline double probCol(const mat3d* W, int32_t k, int32_t i, const model_dims* dims) {
    const double* w = weight_column(W, i) + static_cast<ptrdiff_t>(k) * W->dim1;
    double sum = 0.0;
    for (int32_t j = 0; j < dims->nPaternal; ++j) sum = sum + w[j];
    return sum;
}

// q = dot + b and its negation formed as -dot - b, each rounded once.
struct q_pair {
    double q;
    double nq;
};

inline q_pair candidate_q(const genotype_inputs& in, int32_t i, int32_t c, const model_dims* dims) {
    const double dot = coefAX(in.A, i, in.X, c, dims);
    return {dot + in.B[i], -dot - in.B[i]};
}

// The log term of logsum_xy for a difference d <= 0: logsum_xy(a, b) is
// a + logsum_tail(b - a) when a > b, else b + logsum_tail(a - b).
inline double logsum_tail(double d) {
    if (d < kLogSumNegligible) return 0.0;
    return std::log(std::exp(d) + 1.0);
}

// q and nq of one candidate need both softplus values, and for a finite,
// nonzero q with nq == -q both logsum_xy calls take the same tail: one exp
// and one log for the two. Other values take the calls themselves.
inline bool shares_tail(q_pair v) {
    return v.q != 0.0 && v.nq == -v.q && std::isfinite(v.q);
}

// c ? x : y without a branch on c (the candidates' signs are random).
inline double pick(bool c, double x, double y) {
    uint64_t bx, by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    const uint64_t m = uint64_t{0} - static_cast<uint64_t>(c);
    const uint64_t r = (bx & m) | (by & ~m);
    double out;
    std::memcpy(&out, &r, sizeof out);
    return out;
}

// The shared tails of count candidates at once: tail[c] = logsum_tail(-|q|)
// for each candidate that shares_tail, any value for the others; the exp
// and log of all of them run as one array call of the call's path.
inline void shared_tails(const math_kernels& mk, const double* q, const double* nq, int32_t count,
                         double* tail) {
    // -|q| is logsum_tail's argument wherever a tail is shared, and below
    // kLogSumNegligible exactly where (q > 0 ? -q : q) is.
    for (int32_t c = 0; c < count; ++c) {
        const double d = -std::fabs(q[c]);
        tail[c] = shares_tail({q[c], nq[c]}) && !(d < kLogSumNegligible) ? d : -1.0;
    }
    mk.log_exp_plus_one_n(tail, tail, static_cast<size_t>(count));
    for (int32_t c = 0; c < count; ++c) tail[c] = -std::fabs(q[c]) < kLogSumNegligible ? 0.0 : tail[c];
}

// L(q) = logsum_xy(q, 0) and L(nq) = logsum_xy(nq, 0).
inline void softplus_pair(q_pair v, double* lq, double* lnq) {
    if (!shares_tail(v)) {
        *lq = logsum_xy(v.q, 0.0);
        *lnq = logsum_xy(v.nq, 0.0);
    } else if (v.q > 0.0) {
        const double t = logsum_tail(-v.q);
        *lq = v.q + t;
        *lnq = 0.0 + t;
    } else {
        const double t = logsum_tail(v.q);
        *lq = 0.0 + t;
        *lnq = v.nq + t;
    }
}

// ln f = -logsum_xy(0, nq) and ln(1 - f) = -logsum_xy(0, q).
inline void log_frequencies(q_pair v, double* lam, double* mu) {
    if (!shares_tail(v)) {
        *lam = -logsum_xy(0.0, v.nq);
        *mu = -logsum_xy(0.0, v.q);
    } else if (v.q > 0.0) {
        const double t = logsum_tail(-v.q);
        *mu = -(v.q + t);
        *lam = -(0.0 + t);
    } else {
        const double t = logsum_tail(v.q);
        *mu = -(0.0 + t);
        *lam = -(v.nq + t);
    }
}

// log_frequencies of count candidates: lam[c] = ln f, mu[c] = ln(1 - f);
// tail is scratch of count values.
inline void log_frequency_columns(const math_kernels& mk, const double* q, const double* nq,
                                  int32_t count, double* tail, double* lam, double* mu) {
    shared_tails(mk, q, nq, count, tail);
    for (int32_t c = 0; c < count; ++c) {
        const bool pos = q[c] > 0.0;
        const double t = tail[c];
        const double zt = -(0.0 + t);
        mu[c] = pick(pos, -(q[c] + t), zt);
        lam[c] = pick(pos, zt, -(nq[c] + t));
    }
    for (int32_t c = 0; c < count; ++c)
        if (!shares_tail({q[c], nq[c]})) log_frequencies({q[c], nq[c]}, &lam[c], &mu[c]);
}

// softplus_pair of count candidates: lq[c] = L(q), lnq[c] = L(nq); tail is
// scratch of count values.
inline void softplus_columns(const math_kernels& mk, const double* q, const double* nq,
                             int32_t count, double* tail, double* lq, double* lnq) {
    shared_tails(mk, q, nq, count, tail);
    for (int32_t c = 0; c < count; ++c) {
        const bool pos = q[c] > 0.0;
        const double t = tail[c];
        const double zt = 0.0 + t;
        lq[c] = pick(pos, q[c] + t, zt);
        lnq[c] = pick(pos, zt, nq[c] + t);
    }
    for (int32_t c = 0; c < count; ++c)
        if (!shares_tail({q[c], nq[c]})) softplus_pair({q[c], nq[c]}, &lq[c], &lnq[c]);
}

}  // namespace snp
