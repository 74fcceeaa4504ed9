// The argument view (calls/argument_view.h) over the MEX API: the inputs
// are the host's arrays, read in place; results go into their slots as
// they are made. One implementation for Octave, MATLAB and the stand-in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "calls/argument_view.h"
#include "core/failure.h"
#include "mex/mex_api.h"

namespace snp::mex {

// Warnings of a call, kept in plain buffers until the call has returned:
// the host's warning may become an error (warning('error', id)), and no
// object with a destructor may be alive when it raises one.
struct pending_warnings {
    static constexpr int kMax = 4;
    int count = 0;
    char id[kMax][96];
    char text[kMax][512];
};

class mex_view {
public:
    mex_view(const char* module, int nlhs, mxArray* plhs[], int nrhs, const mxArray* const prhs[],
             pending_warnings* warnings)
        : module_(module), nlhs_(nlhs), plhs_(plhs), warnings_(warnings),
          args_(prhs, prhs + nrhs), nrhs_(nrhs) {}

    int inputs() const { return nrhs_; }
    int outputs() const { return nlhs_; }

    bool is_real_double(calls::arg a) const { return mex::is_real_double(at(a)); }
    bool is_uint8(calls::arg a) const { return mxIsUint8(at(a)) && !mxIsComplex(at(a)); }
    bool is_record(calls::arg a) const { return mxIsStruct(at(a)) && !is_empty(at(a)); }

    // Fields are asked for only of a record (mxGetField raises on anything
    // else, and reads garbage of a struct without elements).
    calls::arg field(calls::arg a, const char* name) {
        const mxArray* f = mxGetField(at(a), 0, name);
        if (!f) return calls::kNoArg;
        args_.push_back(f);
        return static_cast<calls::arg>(args_.size() - 1);
    }

    // Anything else would make mxGetScalar raise a host error (Octave, on an
    // empty array) or read something other than the value.
    bool number(calls::arg a, double* value) const {
        const mxArray* x = at(a);
        if (is_empty(x) || !(mxIsNumeric(x) || mxIsLogical(x)) || mxIsComplex(x) || mxIsSparse(x))
            return false;
        *value = mxGetScalar(x);
        return true;
    }

    calls::text_status text(calls::arg a, std::string* out) const {
        const mxArray* x = at(a);
        if (!mxIsChar(x)) return calls::text_status::not_text;
        const size_t count = count_of(x);
        std::unique_ptr<char, release_text> s(mxArrayToString(x));
        if (!s) return calls::text_status::not_text;
        if (std::strlen(s.get()) < count) return calls::text_status::has_nul;
        out->assign(s.get());
        return calls::text_status::ok;
    }

    int64_t rows(calls::arg a) const { return extent64(rows_of(at(a))); }
    int64_t cols(calls::arg a) const { return extent64(cols_of(at(a))); }

    const double* doubles(calls::arg a) const { return mxGetPr(at(a)); }
    // The host's arrays do not change while a module runs.
    const double* checked_doubles(calls::arg a) const { return mxGetPr(at(a)); }
    const uint8_t* bytes(calls::arg a) const { return static_cast<const uint8_t*>(mxGetData(at(a))); }

    void note_file(const std::string&) {}

    double* create_doubles(int slot, int64_t rows, int64_t cols) {
        plhs_[slot] = mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
        return mxGetPr(plhs_[slot]);
    }

    uint8_t* create_bytes(int slot, int64_t rows, int64_t cols) {
        plhs_[slot] = mxCreateNumericMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols),
                                            mxUINT8_CLASS, mxREAL);
        return static_cast<uint8_t*>(mxGetData(plhs_[slot]));
    }

    void create_texts(int slot, const std::vector<std::string>& texts) {
        plhs_[slot] = mxCreateCellMatrix(1, static_cast<mwSize>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            mxSetCell(plhs_[slot], static_cast<mwIndex>(i), mxCreateString(texts[i].c_str()));
    }

    // Beyond the buffers' room a warning is dropped: one per reason and call
    // is the rule.
    void warn(const char* reason, const char* text) {
        if (warnings_->count == pending_warnings::kMax) return;
        const int k = warnings_->count++;
        std::snprintf(warnings_->id[k], sizeof warnings_->id[k], "%s:%s", module_, reason);
        std::snprintf(warnings_->text[k], sizeof warnings_->text[k], "%s", text);
    }

    // The host is single-threaded: the kernel runs in the calling thread.
    template <class Fn>
    void compute(Fn&& fn) {
        fn();
    }

private:
    struct release_text {
        void operator()(char* s) const { mxFree(s); }
    };
    const mxArray* at(calls::arg a) const { return args_[static_cast<size_t>(a)]; }

    const char* module_;
    int nlhs_;
    mxArray** plhs_;
    pending_warnings* warnings_;
    std::vector<const mxArray*> args_;  // the inputs, then the fields asked for
    int nrhs_;
};

}  // namespace snp::mex
