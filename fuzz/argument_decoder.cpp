#include "fuzz/argument_decoder.h"

#include <cstring>
#include <limits>

namespace fuzz {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

const double kTable[32] = {0,    1,    2,     -1,   0.5,   1.9,   2.7,    -0.5,
                           3,    0.25, 0.75,  4,    16,    1e-300, -0.0,  std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::quiet_NaN(), kInf, -kInf,
                           std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           2147483648.0, -2147483649.0, 1e300, 2147483647.0, 65536.0,
                           -37.0, 37.0, 0.1, 0.9, 8, 9};

const char* const kFieldNames[] = {"nSnp", "nDim", "nPaternal", "nMaternal", "isSame", "A", "B", "x"};

stand_in::Array decode_one(ByteStream& in, int depth);

stand_in::Array numeric(ByteStream& in, mxClassID cls, mwSize m, mwSize n) {
    stand_in::Array a = stand_in::of_class(cls, m, n);
    size_t count = m * n;
    if (cls == mxDOUBLE_CLASS) {
        double* p = mxGetPr(a.get());
        for (size_t i = 0; i < count; ++i) p[i] = in.value();
    } else {
        auto* p = static_cast<uint8_t*>(mxGetData(a.get()));
        size_t bytes = count * (cls == mxUINT8_CLASS || cls == mxLOGICAL_CLASS ? 1 : 4);
        for (size_t i = 0; i < bytes; ++i) p[i] = in.byte();
    }
    return a;
}

stand_in::Array decode_one(ByteStream& in, int depth) {
    unsigned kind = in.below(13);
    mwSize m = in.below(9), n = in.below(9);
    switch (kind) {
        case 0: return doubles_from(in, m, n);
        case 1: return stand_in::scalar(in.value());
        case 2: {
            mwSize k = 1 + in.below(4);
            std::vector<double> v(m * n * k);
            for (double& x : v) x = in.value();
            return stand_in::real_nd({m, n, k}, v);
        }
        case 3: return numeric(in, mxINT32_CLASS, m, n);
        case 4: return numeric(in, mxSINGLE_CLASS, m, n);
        case 5: return numeric(in, mxLOGICAL_CLASS, m, n);
        case 6: return numeric(in, mxUINT8_CLASS, m, n);
        case 7: {
            std::string s;
            unsigned len = in.below(24);
            for (unsigned i = 0; i < len; ++i) s.push_back(static_cast<char>(in.byte()));
            return stand_in::text(s);
        }
        case 8: return stand_in::complex_real(m, n);
        case 9: return stand_in::sparse(m, n);
        case 10: return stand_in::cell(m, n);
        case 11: return stand_in::function_handle();
        default: {
            if (depth > 1) return stand_in::real(0, 0);
            std::vector<std::pair<std::string, stand_in::Array>> fields;
            unsigned nf = in.below(8);
            for (unsigned f = 0; f < nf; ++f) {
                std::string name = kFieldNames[in.below(8)];
                bool dup = false;
                for (auto& e : fields) dup = dup || e.first == name;
                stand_in::Array v = decode_one(in, depth + 1);
                if (!dup) fields.emplace_back(name, std::move(v));
            }
            return stand_in::structure(in.below(3), 1, std::move(fields));
        }
    }
}

// A count that is usually right and now and then one off.
mwSize perturbed(ByteStream& in, mwSize v) {
    unsigned r = in.below(16);
    if (r == 0) return v + 1;
    if (r == 1 && v > 0) return v - 1;
    return v;
}

}  // namespace

double ByteStream::value() {
    uint8_t b = byte();
    if (b < 240) return kTable[b % 32];
    double v = 0;
    uint8_t raw[8];
    for (uint8_t& r : raw) r = byte();
    std::memcpy(&v, raw, sizeof v);
    return v;
}

std::vector<const mxArray*> ArgumentSet::pointers() const {
    std::vector<const mxArray*> p;
    for (const auto& a : inputs) p.push_back(a.get());
    return p;
}

stand_in::Array doubles_from(ByteStream& in, mwSize m, mwSize n) {
    std::vector<double> v(m * n);
    for (double& x : v) x = in.value();
    return stand_in::real(m, n, v);
}

ArgumentSet decode_generic(ByteStream& in) {
    ArgumentSet s;
    s.nlhs = static_cast<int>(in.below(6));
    unsigned nrhs = in.below(8);
    for (unsigned i = 0; i < nrhs; ++i) s.inputs.push_back(decode_one(in, 0));
    return s;
}

ArgumentSet decode_genotype_model(ByteStream& in) {
    ArgumentSet s;
    s.nlhs = static_cast<int>(in.below(3));
    mwSize nSnp = in.below(5), nDim = in.below(4), nP = in.below(4), nM = in.below(4);
    bool same = in.below(3) == 0;
    if (same) nM = nP;
    mwSize cols = same ? nP : nP + nM;
    bool transposed = in.below(4) == 0;
    mwSize xr = perturbed(in, nDim), xc = perturbed(in, cols);
    s.inputs.push_back(transposed ? doubles_from(in, xc, xr) : doubles_from(in, xr, xc));
    s.inputs.push_back(in.below(2) ? doubles_from(in, perturbed(in, nSnp), 1)
                                   : doubles_from(in, 1, perturbed(in, nSnp)));
    stand_in::Array A = doubles_from(in, perturbed(in, nSnp), perturbed(in, nDim));
    stand_in::Array B = doubles_from(in, perturbed(in, nSnp), 1);
    std::vector<std::pair<std::string, stand_in::Array>> coef;
    coef.emplace_back("A", std::move(A));
    coef.emplace_back("B", std::move(B));
    s.inputs.push_back(stand_in::structure(1, 1, std::move(coef)));
    s.inputs.push_back(doubles_from(in, perturbed(in, nP * nM), perturbed(in, nSnp)));
    auto count = [&](mwSize v) {
        return in.below(8) == 0 ? stand_in::scalar(in.value()) : stand_in::scalar(static_cast<double>(v));
    };
    std::vector<std::pair<std::string, stand_in::Array>> param;
    param.emplace_back("nSnp", count(nSnp));
    param.emplace_back("nDim", count(nDim));
    param.emplace_back("nPaternal", count(nP));
    param.emplace_back("nMaternal", count(nM));
    param.emplace_back("isSame", count(same ? 1 : 0));
    if (in.below(16) == 0) param.pop_back();
    s.inputs.push_back(stand_in::structure(1, 1, std::move(param)));
    if (in.below(16) == 0) s.inputs.pop_back();
    return s;
}

ArgumentSet decode_hmm(ByteStream& in) {
    ArgumentSet s;
    s.nlhs = static_cast<int>(in.below(6));
    mwSize n = in.below(5), T = 1 + in.below(6), K = in.below(2) ? 2 : 4;
    s.inputs.push_back(doubles_from(in, perturbed(in, n), perturbed(in, T)));
    s.inputs.push_back(doubles_from(in, perturbed(in, n), perturbed(in, K * n)));
    s.inputs.push_back(doubles_from(in, perturbed(in, T - 1), perturbed(in, K)));
    auto count = [&](mwSize v) {
        return in.below(8) == 0 ? stand_in::scalar(in.value()) : stand_in::scalar(static_cast<double>(v));
    };
    s.inputs.push_back(count(n));
    s.inputs.push_back(count(T));
    unsigned extra = in.below(4);
    if (extra >= 1) s.inputs.push_back(stand_in::scalar(in.value()));
    if (extra == 3) s.inputs.push_back(decode_one(in, 0));
    if (in.below(16) == 0) s.inputs.resize(in.below(5));
    return s;
}

}  // namespace fuzz
