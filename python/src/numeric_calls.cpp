// lse_combine, allele_cost, allele_slope, hmm_smooth, hmm_decode: the
// arguments read as the Octave modules read them (same order of checks,
// same refusals), then one kernel call with the GIL released.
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
            if (is_scalar) logsum_constant(x.d.data, x.count, o, y.d.data[0]);
            else logsum_pairs(x.d.data, y.d.data, o, x.count);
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

struct genotype_call {
    model_dims dims{};
    dense X, G, A, B, W;
    view2d Xv, Av;
    view3d Wv;
    genotype_inputs inputs() const { return {Xv.get(), G.data, Av.get(), B.data, Wv.get()}; }
};

// The checks of the Octave modules in their order: input count, Param's
// fields, its counts, coef's fields, the classes of the five arrays, then
// the host-free rules on counts and extents.
void read_genotype_call(const py::args& args, genotype_result what, genotype_call* c) {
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
    if (!as_dense(args[0], &c->X) || !as_dense(args[1], &c->G) || !as_dense(coef["A"], &c->A) ||
        !as_dense(coef["B"], &c->B) || !as_dense(args[3], &c->W))
        refuse(failure::not_feasible);
    const model_shapes s{c->X.rows, c->X.cols, c->G.rows, c->G.cols, c->A.rows,
                         c->A.cols, c->B.rows, c->B.cols, c->W.rows, c->W.cols};
    check_genotype_set(c->dims, s, what);

    const model_dims& d = c->dims;
    const int32_t nCols = d.isSame != 0 ? d.nPaternal : d.nPaternal + d.nMaternal;
    // The kernels only read through these views.
    c->Xv.reset(create_matrix(const_cast<double*>(c->X.data), d.nDim, nCols));
    c->Av.reset(create_matrix(const_cast<double*>(c->A.data), d.nSnp, d.nDim));
    c->Wv.reset(create_matrix3(const_cast<double*>(c->W.data), d.nPaternal, d.nMaternal, d.nSnp));
}

py::object cost_call(const py::args& args) {
    genotype_call c;
    read_genotype_call(args, genotype_result::cost, &c);
    double total;
    {
        release_gil nogil;
        total = genotypeCost(&c.dims, c.inputs());
    }
    return scalar(total);
}

py::object slope_call(const py::args& args, int nargout) {
    genotype_call c;
    read_genotype_call(args, genotype_result::slope, &c);
    const bool want_hessian = nargout >= 2;
    // The accumulators are made only once the genotypes have passed, with
    // the GIL held; the terms are added without it.
    checkGenotypes(c.G.data, c.dims.nSnp);
    const int32_t n = slope_size(&c.dims);
    // Where Octave would fill two outputs and its host then complain of a
    // third: the module's own refusals come first.
    if (nargout > 2) throw py::type_error("allele_slope returns at most 2 outputs");
    auto gradient = zeros(n, 1);
    py::array_t<double, py::array::f_style> hessian;
    if (want_hessian) hessian = zeros(n, n);
    double* g = gradient.mutable_data();
    double* h = want_hessian ? hessian.mutable_data() : nullptr;
    {
        release_gil nogil;
        add_slope(&c.dims, c.inputs(), slope_accumulators{g, h});
    }
    if (!want_hessian) return std::move(gradient);
    return py::make_tuple(gradient, hessian);
}

// --- hmm_smooth, hmm_decode --------------------------------------------------

struct hmm_call {
    dense in[3];
    hmm_args h{};
};

// A count or flag: not a real number (or empty) first, then out of range.
int32_t hmm_count(py::handle v) {
    double value;
    if (!first_number(v, &value)) refuse(failure::not_real_number);
    return hmm_scalar(value);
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
    check_hmm_shapes(shapes, &h);
}

py::object smooth_call(const py::args& args, int nargout) {
    hmm_call c;
    read_hmm_call(args, nargout, 4, &c);
    if (nargout < 1) return py::none();  // every result would be thrown away
    const hmm_args& h = c.h;
    // The tables asked for are the kernel's own tables: no copies.
    auto post = zeros(h.n, h.T);
    py::array_t<double, py::array::f_style> alpha, beta;
    if (nargout >= 3) alpha = zeros(h.n, h.T);
    if (nargout >= 4) beta = zeros(h.n, h.T);
    double* p = post.mutable_data();
    double* a = nargout >= 3 ? alpha.mutable_data() : nullptr;
    double* b = nargout >= 4 ? beta.mutable_data() : nullptr;
    double logZ;
    {
        release_gil nogil;
        logZ = forward_backward(h, p, a, b);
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
    auto path = zeros(1, c.h.T);
    double* p = path.mutable_data();
    double score;
    {
        release_gil nogil;
        viterbi_decode(c.h, p, &score);
    }
    if (nargout == 1) return std::move(path);
    return py::make_tuple(path, scalar(score));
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
