// lse_combine, allele_cost, allele_slope, hmm_smooth, hmm_decode: the
// arguments read as the Octave modules read them (same order of checks,
// same refusals), then one kernel call with the GIL released.
#include <cmath>
#include <limits>

#include "core/flat_array.h"
#include "core/heap_block.h"
#include "core/log_domain.h"
#include "core/matrix_view.h"
#include "hmm/forward_backward.h"
#include "hmm/hmm_args.h"
#include "hmm/viterbi.h"
#include "model/genotype_args.h"
#include "model/genotype_cost.h"
#include "model/genotype_slope.h"
#include "python/src/calls.h"
#include "python/src/errors.h"
#include "python/src/numpy_args.h"
#include "python/src/tables.h"

namespace snp::python {

namespace {

using release_gil = py::gil_scoped_release;

[[noreturn]] void refuse(failure code) { raise(code); }

py::array scalar(double v) {
    auto a = zeros(1, 1);
    *a.mutable_data() = v;
    return a;
}

// --- lse_combine -----------------------------------------------------------

struct lse_input {
    dense d;
    int32_t m, n, count;
};

lse_input lse_extent(py::handle obj) {
    lse_input x;
    if (!as_dense(obj, &x.d)) refuse(failure::not_real_double);
    if (!fits_int32(x.d.rows) || !fits_int32(x.d.cols)) refuse(failure::too_large);
    if (x.d.rows * x.d.cols > INT32_MAX) refuse(failure::too_large);
    x.m = static_cast<int32_t>(x.d.rows);
    x.n = static_cast<int32_t>(x.d.cols);
    x.count = x.m * x.n;
    return x;
}

py::object lse_call(const py::args& args) {
    if (args.size() == 1) {
        const lse_input x = lse_extent(args[0]);
        if (x.m > 1 && x.n > 1) refuse(failure::not_array);
        double total;
        {
            release_gil nogil;
            total = logsum_array(x.d.data, x.count);
        }
        return scalar(total);
    }
    if (args.size() == 2) {
        const lse_input x = lse_extent(args[0]);
        const lse_input y = lse_extent(args[1]);
        const bool is_scalar = y.m == 1 && y.n == 1;
        if (!is_scalar && (y.m != x.m || y.n != x.n)) refuse(failure::not_feasible);
        auto out = zeros(x.m, x.n);
        double* o = out.mutable_data();
        {
            release_gil nogil;
            if (is_scalar) {
                logsum_constant(x.d.data, x.count, o, y.d.data[0]);
            } else {
                for (int32_t t = 0; t < x.count; ++t) o[t] = logsum_xy(x.d.data[t], y.d.data[t]);
            }
        }
        return std::move(out);
    }
    return py::none();  // any other count: no result and no message
}

// --- allele_cost, allele_slope ---------------------------------------------

constexpr const char* kParamFields[] = {"nSnp", "nDim", "nPaternal", "nMaternal", "isSame"};

// A Param value: the first element of a non-empty array of real numbers,
// truncated toward zero into 32 bits.
bool read_count(py::handle v, int32_t* count) {
    double value;
    return first_number(v, &value) && truncate_count(value, count);
}

bool extents32(const dense& d, int32_t* rows, int32_t* cols) {
    if (!fits_int32(d.rows) || !fits_int32(d.cols)) return false;
    *rows = static_cast<int32_t>(d.rows);
    *cols = static_cast<int32_t>(d.cols);
    return true;
}

struct genotype_call {
    model_dims dims;
    dense X, G, A, B, W;
    view2d Xv, Av;
    view3d Wv;
    genotype_inputs inputs() const { return {Xv.get(), G.data, Av.get(), B.data, Wv.get()}; }
};

// The checks of the Octave modules in their order: input count, Param's
// fields, its counts, coef's fields, the classes and extents of the five
// arrays, then the shape conditions.
void read_genotype_call(const py::args& args, genotype_call* c) {
    if (args.size() != 5) refuse(failure::wrong_input_count);
    py::handle param = args[4];
    if (!is_record(param)) refuse(failure::missing_param_fields);
    for (const char* name : kParamFields)
        if (!param.contains(name)) refuse(failure::missing_param_fields);
    int32_t* slots[] = {&c->dims.nSnp, &c->dims.nDim, &c->dims.nPaternal, &c->dims.nMaternal,
                        &c->dims.isSame};
    for (int f = 0; f < 5; ++f)
        if (!read_count(param[kParamFields[f]], slots[f])) refuse(failure::not_feasible);

    py::handle coef = args[2];
    if (!is_record(coef) || !coef.contains("A") || !coef.contains("B"))
        refuse(failure::not_feasible);
    model_shapes s;
    if (!as_dense(args[0], &c->X) || !extents32(c->X, &s.x_rows, &s.x_cols) ||
        !as_dense(args[1], &c->G) || !extents32(c->G, &s.g_rows, &s.g_cols) ||
        !as_dense(coef["A"], &c->A) || !extents32(c->A, &s.a_rows, &s.a_cols) ||
        !as_dense(coef["B"], &c->B) || !extents32(c->B, &s.b_rows, &s.b_cols) ||
        !as_dense(args[3], &c->W) || !extents32(c->W, &s.w_rows, &s.w_cols))
        refuse(failure::not_feasible);
    if (!checkShapes(&c->dims, &s)) refuse(failure::not_feasible);
}

void make_views(genotype_call* c) {
    const model_dims& d = c->dims;
    const int32_t nCols = d.isSame != 0 ? d.nPaternal : d.nPaternal + d.nMaternal;
    // The kernels only read through these views.
    c->Xv.reset(create_matrix(const_cast<double*>(c->X.data), d.nDim, nCols));
    c->Av.reset(create_matrix(const_cast<double*>(c->A.data), d.nSnp, d.nDim));
    c->Wv.reset(create_matrix3(const_cast<double*>(c->W.data), d.nPaternal, d.nMaternal, d.nSnp));
}

py::object cost_call(const py::args& args) {
    genotype_call c;
    read_genotype_call(args, &c);
    make_views(&c);
    double total;
    {
        release_gil nogil;
        total = genotypeCost(&c.dims, c.inputs());
    }
    return scalar(total);
}

py::object slope_call(const py::args& args, int nargout) {
    genotype_call c;
    read_genotype_call(args, &c);
    // The Hessian's N x N offsets are 32-bit.
    if (!derivativeSizesFit(&c.dims)) refuse(failure::not_feasible);
    make_views(&c);
    checkGenotypes(c.G.data, c.dims.nSnp);

    const int32_t slots = c.dims.nPaternal + c.dims.nMaternal;
    const int32_t n = slots * c.dims.nDim;
    const bool want_hessian = nargout >= 2;
    auto gradient = zeros(n, 1);
    py::array_t<double, py::array::f_style> hessian;
    if (want_hessian) hessian = zeros(n, n);
    if (n > 0) {
        view2d g(create_matrix(gradient.mutable_data(), c.dims.nDim, slots));
        view2d h;
        if (want_hessian) h.reset(create_matrix(hessian.mutable_data(), n, n));
        release_gil nogil;
        genotypeSlope(&c.dims, c.inputs(), g.get(), h.get());
    }
    if (!want_hessian) return std::move(gradient);
    return py::make_tuple(gradient, hessian);
}

// --- hmm_smooth, hmm_decode --------------------------------------------------

struct hmm_call {
    dense in[3];
    hmm_args h{};
};

int32_t hmm_count(py::handle v) {
    double value;
    int32_t count;
    if (!first_number(v, &value)) refuse(failure::not_real_number);
    if (!truncate_count(value, &count)) refuse(failure::out_of_range);
    return count;
}

void read_hmm_call(const py::args& args, int nargout, int max_outputs, hmm_call* c) {
    if (args.size() <= 4) refuse(failure::too_few_inputs);
    if (nargout > max_outputs) refuse(failure::too_many_outputs);
    hmm_shapes shapes{};
    for (int i = 0; i < 3; ++i) {
        if (!as_dense(args[i], &c->in[i])) refuse(failure::not_real_double);
        shapes.rows[i] = c->in[i].rows;
        shapes.cols[i] = c->in[i].cols;
    }
    hmm_args& h = c->h;
    h.emission = c->in[0].data;
    h.structure = c->in[1].data;
    h.events = c->in[2].data;
    h.n = hmm_count(args[3]);
    h.T = hmm_count(args[4]);
    h.log_input = args.size() == 5 ? 0 : hmm_count(args[5]);
    if (!checkDimension(shapes, h.n, h.T)) refuse(failure::dimension_mismatch);
    h.K = static_cast<int32_t>(shapes.cols[2]);  // 2 or 4 by now
    if (!hmm_sizes_fit(h.n, h.T, h.K)) refuse(failure::too_large);
}

py::object smooth_call(const py::args& args, int nargout) {
    hmm_call c;
    read_hmm_call(args, nargout, 4, &c);
    if (nargout < 1) return py::none();  // every result would be thrown away
    const hmm_args& h = c.h;
    const int32_t n = h.n, T = h.T, count = n * T;
    // The forward and backward tables are the kernels' own scratch, made
    // as the results they may become.
    auto alpha = zeros(n, T), beta = zeros(n, T), post = zeros(n, T);
    double logZ;
    {
        hmm_workspace ws = make_workspace(n, h.K);
        release_gil nogil;
        forward_pass(h, alpha.mutable_data(), beta.mutable_data(), ws);
        backward_pass(h, beta.mutable_data(), ws);
        logZ = logsum_array(alpha.data() + (T - 1) * n, n);
        posteriors(alpha.data(), beta.data(), count, logZ, post.mutable_data());
    }
    if (nargout == 1) return std::move(post);
    if (nargout == 2) return py::make_tuple(post, scalar(logZ));
    if (nargout == 3) return py::make_tuple(post, scalar(logZ), alpha);
    return py::make_tuple(post, scalar(logZ), alpha, beta);
}

py::object decode_call(const py::args& args, int nargout) {
    hmm_call c;
    read_hmm_call(args, nargout, 2, &c);
    if (nargout < 1) return py::none();
    const hmm_args& h = c.h;
    const int32_t n = h.n, T = h.T, count = n * T;
    auto path = zeros(1, T);
    double best = kLogSumStart;
    {
        heap_array<double> delta(malloc_double_array(count, 0.0));
        heap_array<int32_t> psi(malloc_int_array(count, 0));
        hmm_workspace ws = make_workspace(n, h.K);
        double* p = path.mutable_data();
        release_gil nogil;
        viterbi_pass(h, delta.get(), psi.get(), ws);
        if (n > 0) {
            const int32_t last = best_final_state(delta.get() + (T - 1) * n, n, &best);
            trace_back(psi.get(), n, T, last, p);
        } else {
            // No state to name: NaN, never a state number that does not exist.
            for (int32_t t = 0; t < T; ++t) p[t] = std::numeric_limits<double>::quiet_NaN();
        }
    }
    if (nargout == 1) return std::move(path);
    return py::make_tuple(path, scalar(best));
}

}  // namespace

py::object lse_combine(const py::args& args) {
    return run_call("lse_combine", kLseCombineFailures, [&] { return lse_call(args); });
}

py::object allele_cost(const py::args& args) {
    return run_call("allele_cost", kAlleleCostFailures, [&] { return cost_call(args); });
}

py::object allele_slope(const py::args& args, int nargout) {
    return run_call("allele_slope", kAlleleSlopeFailures, [&] { return slope_call(args, nargout); });
}

py::object hmm_smooth(const py::args& args, int nargout) {
    return run_call("hmm_smooth", kHmmSmoothFailures, [&] { return smooth_call(args, nargout); });
}

py::object hmm_decode(const py::args& args, int nargout) {
    return run_call("hmm_decode", kHmmDecodeFailures, [&] { return decode_call(args, nargout); });
}

}  // namespace snp::python
