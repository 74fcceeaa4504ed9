// The argument view (calls/argument_view.h) over the MEX API: the inputs
// are the host's arrays, read in place; results go into their slots as
// they are made. One implementation for Octave, MATLAB and the stand-in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "calls/argument_view.h"
#include "calls/exact_doubles.h"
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

// The elements of a real numeric or logical array as doubles.
inline bool exact_doubles(const mxArray* x, size_t n, double* out) {
    using calls::exact_doubles_of;
    const void* p = mxGetData(x);
    switch (mxGetClassID(x)) {
        case mxSINGLE_CLASS: return exact_doubles_of(static_cast<const float*>(p), n, out);
        case mxINT8_CLASS: return exact_doubles_of(static_cast<const int8_t*>(p), n, out);
        case mxUINT8_CLASS: return exact_doubles_of(static_cast<const uint8_t*>(p), n, out);
        case mxINT16_CLASS: return exact_doubles_of(static_cast<const int16_t*>(p), n, out);
        case mxUINT16_CLASS: return exact_doubles_of(static_cast<const uint16_t*>(p), n, out);
        case mxINT32_CLASS: return exact_doubles_of(static_cast<const int32_t*>(p), n, out);
        case mxUINT32_CLASS: return exact_doubles_of(static_cast<const uint32_t*>(p), n, out);
        case mxINT64_CLASS: return exact_doubles_of(static_cast<const int64_t*>(p), n, out);
        case mxUINT64_CLASS: return exact_doubles_of(static_cast<const uint64_t*>(p), n, out);
        // MATLAB and Octave keep a logical as one byte of 0 or 1.
        case mxLOGICAL_CLASS: return exact_doubles_of(static_cast<const uint8_t*>(p), n, out);
        default: return false;
    }
}

// The view holds nothing of the C heap: a host may end the call inside its
// own allocation (MATLAB, out of memory in mxCreate*) without running
// destructors. What it keeps is in fixed arrays or host memory (mxMalloc,
// which the host frees with the call).
class mex_view {
public:
    mex_view(const char* module, int nlhs, mxArray* plhs[], int nrhs, const mxArray* const prhs[],
             pending_warnings* warnings)
        : module_(module), nlhs_(nlhs), plhs_(plhs), warnings_(warnings), prhs_(prhs), nrhs_(nrhs) {}
    ~mex_view() {
        for (int k = 0; k < texts_; ++k) mxFree(text_[k]);
        for (int k = 0; k < copies_; ++k) mxFree(copy_[k]);
    }
    mex_view(const mex_view&) = delete;
    mex_view& operator=(const mex_view&) = delete;

    int inputs() const { return nrhs_; }
    int outputs() const { return nlhs_; }

    bool is_real_double(calls::arg a) const { return mex::is_real_double(at(a)); }

    bool is_whole_numbers(calls::arg a) const {
        const mxArray* x = at(a);
        return (mxIsNumeric(x) || mxIsLogical(x)) && !mxIsComplex(x) && !mxIsSparse(x);
    }

    // Doubles in place; any other class converted into host memory (mxMalloc:
    // the host frees it with the call however the call ends).
    bool whole_doubles(calls::arg a, const double** out) {
        const mxArray* x = at(a);
        const size_t n = count_of(x);
        *out = nullptr;
        if (n == 0) return true;
        if (mxIsDouble(x)) {
            *out = mxGetPr(x);
            return true;
        }
        if (copies_ == kMaxCopies) raise(failure::internal);
        double* d = static_cast<double*>(mxMalloc(n * sizeof(double)));
        copy_[copies_++] = d;
        if (!exact_doubles(x, n, d)) return false;
        *out = d;
        return true;
    }
    bool is_uint8(calls::arg a) const { return mxIsUint8(at(a)) && !mxIsComplex(at(a)); }
    bool is_record(calls::arg a) const { return mxIsStruct(at(a)) && !is_empty(at(a)); }

    // Fields are asked for only of a record (mxGetField raises on anything
    // else, and reads garbage of a struct without elements).
    calls::arg field(calls::arg a, const char* name) {
        const mxArray* f = mxGetField(at(a), 0, name);
        if (!f) return calls::kNoArg;
        if (fields_ == kMaxFields) raise(failure::internal);
        field_[fields_] = f;
        return static_cast<calls::arg>(nrhs_ + fields_++);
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

    // A NUL is looked for among the characters themselves: in MATLAB a
    // letter may take up to four bytes of the converted copy, so its length
    // tells nothing. The copy is UTF-8 (MATLAB) or the bytes (Octave, whose
    // characters are bytes).
    calls::text_status text(calls::arg a, const char** out) {
        const mxArray* x = at(a);
        if (!mxIsChar(x)) return calls::text_status::not_text;
        const size_t count = count_of(x);
        if (count > 0) {
            const mxChar* c = mxGetChars(x);
            if (!c) return calls::text_status::not_text;
            for (size_t i = 0; i < count; ++i)
                if (c[i] == 0) return calls::text_status::has_nul;
        }
        if (texts_ == kMaxTexts) raise(failure::internal);
        char* s = utf8_copy(x);
        if (!s) return calls::text_status::not_text;
        text_[texts_++] = s;
        *out = s;
        return calls::text_status::ok;
    }

    int64_t rows(calls::arg a) const { return extent64(rows_of(at(a))); }
    int64_t cols(calls::arg a) const { return extent64(cols_of(at(a))); }

    const double* doubles(calls::arg a) const { return mxGetPr(at(a)); }
    // The host's arrays do not change while a module runs.
    const double* checked_doubles(calls::arg a) const { return mxGetPr(at(a)); }
    const uint8_t* bytes(calls::arg a) const { return static_cast<const uint8_t*>(mxGetData(at(a))); }

    void note_file(const char*) {}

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
    static char* utf8_copy(const mxArray* x) {
#if defined(SNP_HOST_OCTAVE)
        return mxArrayToString(x);
#else
        return mxArrayToUTF8String(x);
#endif
    }
    const mxArray* at(calls::arg a) const { return a < nrhs_ ? prhs_[a] : field_[a - nrhs_]; }

    // A contract asks for at most 7 fields, 2 texts and 2 converted arrays.
    static constexpr int kMaxFields = 16, kMaxTexts = 4, kMaxCopies = 4;
    const char* module_;
    int nlhs_;
    mxArray** plhs_;
    pending_warnings* warnings_;
    const mxArray* const* prhs_;  // the inputs, then the fields asked for
    int nrhs_;
    const mxArray* field_[kMaxFields] = {};
    int fields_ = 0;
    char* text_[kMaxTexts] = {};
    int texts_ = 0;
    double* copy_[kMaxCopies] = {};
    int copies_ = 0;
};

}  // namespace snp::mex
