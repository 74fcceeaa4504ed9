// The genotype kernels without a host: calls per second of the objective,
// the gradient alone, and gradient with Hessian, at the benchmark sizes; and
// the same results formed in the plain order of tests/unit/allele_reference.h
// (each maternal candidate's terms recomputed for every paternal one), the
// peer that shows what forming each candidate's terms once per SNP saves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/matrix_view.h"
#include "model/genotype_cost.h"
#include "model/genotype_slope.h"
#include "tests/unit/allele_reference.h"

namespace {

using namespace snp;

struct problem {
    model_dims dims;
    std::vector<double> X, g, A, B, W;
    view2d vX, vA;
    view3d vW;

    problem(int32_t nSnp, int32_t nDim, int32_t nP, int32_t nM, int32_t same)
        : dims{nSnp, nDim, nP, nM, same} {
        std::mt19937_64 rng(7);
        std::normal_distribution<double> normal;
        std::uniform_real_distribution<double> unit;
        const int32_t nCols = same ? nP : nP + nM;
        X.resize(size_t(nDim) * nCols);
        for (double& v : X) v = normal(rng);
        g.resize(nSnp);
        for (double& v : g) v = double(rng() % 3);
        A.resize(size_t(nSnp) * nDim);
        for (double& v : A) v = normal(rng);
        B.resize(nSnp);
        for (double& v : B) v = normal(rng);
        W.resize(size_t(nP) * nM * nSnp);
        for (double& v : W) v = unit(rng);
        vX.reset(create_matrix(X.data(), nDim, nCols));
        vA.reset(create_matrix(A.data(), nSnp, nDim));
        vW.reset(create_matrix3(W.data(), nP, nM, nSnp));
    }
    reference::problem plain() const {
        reference::problem r;
        r.nSnp = dims.nSnp;
        r.nDim = dims.nDim;
        r.nP = dims.nPaternal;
        r.nM = dims.nMaternal;
        r.same = dims.isSame;
        r.X = X;
        r.g = g;
        r.A = A;
        r.B = B;
        r.W = W;
        return r;
    }
    genotype_inputs inputs() const { return {vX.get(), g.data(), vA.get(), B.data(), vW.get()}; }
    int32_t n() const { return (dims.nPaternal + dims.nMaternal) * dims.nDim; }
};

void args(benchmark::internal::Benchmark* b) {
    b->Args({100000, 2, 1, 1, 0})->Args({10000, 2, 4, 4, 0})->Args({10000, 2, 4, 4, 1})->Args({100000, 2, 16, 16, 0});
    b->ArgNames({"nSnp", "nDim", "nP", "nM", "same"});
}

problem make(const benchmark::State& s) {
    return problem(int32_t(s.range(0)), int32_t(s.range(1)), int32_t(s.range(2)),
                   int32_t(s.range(3)), int32_t(s.range(4)));
}

void BM_Cost(benchmark::State& state) {
    problem p = make(state);
    for (auto _ : state) benchmark::DoNotOptimize(genotypeCost(&p.dims, p.inputs()));
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Cost)->Apply(args)->Unit(benchmark::kMillisecond);

void slope(benchmark::State& state, bool hessian) {
    problem p = make(state);
    const int32_t n = p.n();
    std::vector<double> g(n), h(hessian ? size_t(n) * n : 0);
    view2d vg(create_matrix(g.data(), p.dims.nDim, p.dims.nPaternal + p.dims.nMaternal));
    view2d vh(create_matrix(h.data(), n, n));
    for (auto _ : state) {
        genotypeSlope(&p.dims, p.inputs(), vg.get(), hessian ? vh.get() : nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_Gradient(benchmark::State& state) { slope(state, false); }
void BM_GradientHessian(benchmark::State& state) { slope(state, true); }
BENCHMARK(BM_Gradient)->Apply(args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientHessian)->Apply(args)->Unit(benchmark::kMillisecond);

void small(benchmark::internal::Benchmark* b) {
    b->Args({10000, 2, 4, 4, 0})->ArgNames({"nSnp", "nDim", "nP", "nM", "same"});
}

void BM_CostPlainOrder(benchmark::State& state) {
    const reference::problem p = make(state).plain();
    for (auto _ : state) benchmark::DoNotOptimize(reference::cost(p));
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CostPlainOrder)->Apply(small)->Unit(benchmark::kMillisecond);

void BM_GradientHessianPlainOrder(benchmark::State& state) {
    const reference::problem p = make(state).plain();
    for (auto _ : state) benchmark::DoNotOptimize(reference::slope(p));
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GradientHessianPlainOrder)->Apply(small)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
