// The argument view (calls/argument_view.h) over Octave's own values: the
// inputs are the octave_value_list of the call, read in place; results are
// Octave arrays the kernels write into, handed back as the call's return
// list. Each class test is the one Octave's MEX layer makes of the same
// value, so a module refuses and accepts exactly what its MEX form does.
// Octave's errors and allocation failures are C++ exceptions: what the view
// holds is released by its destructor however the call ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <octave/oct.h>
#include <octave/version.h>
#include <octave/Cell.h>
#include <octave/oct-map.h>

#include "calls/argument_view.h"
#include "calls/exact_doubles.h"
#include "core/failure.h"

namespace snp::octave_host {

// A warning of a call, shown once the call has succeeded.
struct pending_warning {
    std::string id, text;
};

// An extent as the contracts take it: 64-bit, saturated far above the
// 32-bit limits they test.
inline int64_t extent64(octave_idx_type v) {
    constexpr int64_t kTop = int64_t{1} << 62;
    return v < kTop ? static_cast<int64_t>(v) : kTop;
}

class oct_view {
public:
    // Output slots beyond what any contract fills.
    static constexpr int kSlots = 8;

    oct_view(const char* module, const octave_value_list& args, int nargout)
        : module_(module), args_(args), nargout_(nargout) {}
    oct_view(const oct_view&) = delete;
    oct_view& operator=(const oct_view&) = delete;

    int inputs() const { return static_cast<int>(args_.length()); }
    int outputs() const { return nargout_; }

    bool is_real_double(calls::arg a) const {
        const octave_value& x = at(a);
        return x.is_double_type() && !x.iscomplex() && !x.issparse();
    }

    bool is_whole_numbers(calls::arg a) const {
        const octave_value& x = at(a);
        return (x.isnumeric() || x.islogical()) && !x.iscomplex() && !x.issparse();
    }

    bool whole_doubles(calls::arg a, const double** out) {
        const octave_value& x = at(a);
        *out = nullptr;
        const size_t n = static_cast<size_t>(x.numel());
        if (n == 0) return true;
        if (x.is_double_type()) {
            *out = doubles(a);
            return true;
        }
        held_.emplace_back(dim_vector(static_cast<octave_idx_type>(n), 1));
        double* d = held_.back().fortran_vec();
        if (!exact_doubles(x, n, d)) return false;
        *out = d;
        return true;
    }

    bool is_uint8(calls::arg a) const { return at(a).is_uint8_type() && !at(a).iscomplex(); }
    bool is_record(calls::arg a) const { return at(a).isstruct() && !at(a).isempty(); }

    calls::arg field(calls::arg a, const char* name) {
        const octave_map m = at(a).map_value();
        if (!m.isfield(name)) return calls::kNoArg;
        fields_.push_back(m.contents(name)(0));
        return static_cast<calls::arg>(inputs() + static_cast<int>(fields_.size()) - 1);
    }

    bool number(calls::arg a, double* value) const {
        const octave_value& x = at(a);
        if (x.isempty() || !(x.isnumeric() || x.islogical()) || x.iscomplex() || x.issparse()) return false;
        const octave_value first = x.fast_elem_extract(0);
        *value = first.is_defined() ? first.double_value() : x.array_value().xelem(0);
        return true;
    }

    // Octave's characters are bytes: the text is the bytes of the array in
    // storage order, as the MEX layer copies them.
    calls::text_status text(calls::arg a, const char** out) {
        const octave_value& x = at(a);
        if (!x.is_string()) return calls::text_status::not_text;
        const charNDArray c = x.char_array_value();
        const size_t count = static_cast<size_t>(c.numel());
        if (count > 0 && std::memchr(c.data(), 0, count)) return calls::text_status::has_nul;
        texts_.emplace_back(c.data(), count);
        *out = texts_.back().c_str();
        return calls::text_status::ok;
    }

    // Rows, and the trailing extents side by side, as the MEX layer counts.
    int64_t rows(calls::arg a) const { return extent64(at(a).dims()(0)); }
    int64_t cols(calls::arg a) const {
        const dim_vector d = at(a).dims();
        octave_idx_type n = 1;
        for (int k = 1; k < d.ndims(); ++k) {
            if (d(k) != 0 && n > (octave_idx_type{1} << 62) / d(k)) return extent64(octave_idx_type{1} << 62);
            n *= d(k);
        }
        return extent64(n);
    }

    // A double matrix shares its storage; a scalar, range or diagonal matrix
    // is made full once and held for the call.
    const double* doubles(calls::arg a) {
        held_.push_back(at(a).array_value());
        return held_.back().data();
    }
    // Octave's values do not change while a module runs.
    const double* checked_doubles(calls::arg a) { return doubles(a); }
    const uint8_t* bytes(calls::arg a) {
        held_bytes_.push_back(at(a).uint8_array_value());
        return reinterpret_cast<const uint8_t*>(held_bytes_.back().data());
    }

    void note_file(const char*) {}

    // The arrays stay the view's until the call has succeeded: an
    // octave_value made of a 1 x 1 array holds a copy of its value, not the
    // array the kernel writes. Zero-filled once: from Octave 7 on, an array
    // made with its extents alone has every element value-initialised by
    // its allocator, and a fill value would write them all a second time
    // (a fifth of lse_combine's time on 1e7 pairs).
    double* create_doubles(int slot, int64_t rows, int64_t cols) {
        result_slot& r = result(slot);
        r.kind = result_slot::of_doubles;
#if OCTAVE_MAJOR_VERSION >= 7
        r.doubles = NDArray(dims(rows, cols));
#else
        r.doubles = NDArray(dims(rows, cols), 0.0);
#endif
        return r.doubles.fortran_vec();
    }

    uint8_t* create_bytes(int slot, int64_t rows, int64_t cols) {
        result_slot& r = result(slot);
        r.kind = result_slot::of_bytes;
#if OCTAVE_MAJOR_VERSION >= 7
        r.bytes = uint8NDArray(dims(rows, cols));
#else
        r.bytes = uint8NDArray(dims(rows, cols), octave_uint8(0));
#endif
        return reinterpret_cast<uint8_t*>(r.bytes.fortran_vec());
    }

    // A 1 x n cell of char rows; an empty text is 0 x 0, as the MEX layer
    // makes it.
    void create_texts(int slot, const std::vector<std::string>& texts) {
        Cell c(dim_vector(1, static_cast<octave_idx_type>(texts.size())));
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string& s = texts[i];
            charNDArray t(s.empty() ? dim_vector(0, 0) : dim_vector(1, static_cast<octave_idx_type>(s.size())));
            if (!s.empty()) std::memcpy(t.fortran_vec(), s.data(), s.size());
            c(static_cast<octave_idx_type>(i)) = octave_value(t, '\'');
        }
        result_slot& r = result(slot);
        r.kind = result_slot::of_texts;
        r.texts = c;
    }

    // One per reason and call is the rule; beyond four, dropped as the MEX
    // form drops them.
    void warn(const char* reason, const char* text) {
        if (warnings_.size() == 4) return;
        warnings_.push_back({std::string(module_) + ":" + reason, text});
    }

    template <class Fn>
    void compute(Fn&& fn) {
        fn();
    }

    // The return list as the MEX layer makes it: as many values as were
    // asked for, or the first alone where none was and it was made.
    octave_value_list results() const {
        int n = nargout_;
        if (n == 0 && results_[0].kind != result_slot::none) n = 1;
        octave_value_list out(n);
        for (int k = 0; k < n && k < kSlots; ++k) {
            const result_slot& r = results_[k];
            switch (r.kind) {
                case result_slot::none: break;
                case result_slot::of_doubles: out(k) = octave_value(r.doubles); break;
                case result_slot::of_bytes: out(k) = octave_value(r.bytes); break;
                case result_slot::of_texts: out(k) = octave_value(r.texts); break;
            }
        }
        return out;
    }
    const std::vector<pending_warning>& warnings() const { return warnings_; }

private:
    static bool exact_doubles(const octave_value& x, size_t n, double* out) {
        using calls::exact_doubles_of;
        // octave_int<T> and bool are laid out as their plain values.
        if (x.is_single_type()) return exact_doubles_of(x.float_array_value().data(), n, out);
        if (x.is_int8_type())
            return exact_doubles_of(reinterpret_cast<const int8_t*>(x.int8_array_value().data()), n, out);
        if (x.is_uint8_type())
            return exact_doubles_of(reinterpret_cast<const uint8_t*>(x.uint8_array_value().data()), n, out);
        if (x.is_int16_type())
            return exact_doubles_of(reinterpret_cast<const int16_t*>(x.int16_array_value().data()), n, out);
        if (x.is_uint16_type())
            return exact_doubles_of(reinterpret_cast<const uint16_t*>(x.uint16_array_value().data()), n, out);
        if (x.is_int32_type())
            return exact_doubles_of(reinterpret_cast<const int32_t*>(x.int32_array_value().data()), n, out);
        if (x.is_uint32_type())
            return exact_doubles_of(reinterpret_cast<const uint32_t*>(x.uint32_array_value().data()), n, out);
        if (x.is_int64_type())
            return exact_doubles_of(reinterpret_cast<const int64_t*>(x.int64_array_value().data()), n, out);
        if (x.is_uint64_type())
            return exact_doubles_of(reinterpret_cast<const uint64_t*>(x.uint64_array_value().data()), n, out);
        if (x.islogical()) return exact_doubles_of(x.bool_array_value().data(), n, out);
        return false;
    }

    const octave_value& at(calls::arg a) const {
        return a < inputs() ? args_(a) : fields_[static_cast<size_t>(a - inputs())];
    }
    struct result_slot {
        enum { none, of_doubles, of_bytes, of_texts } kind = none;
        NDArray doubles;
        uint8NDArray bytes;
        Cell texts;
    };
    result_slot& result(int slot) {
        if (slot < 0 || slot >= kSlots) raise(failure::internal);
        return results_[slot];
    }
    static dim_vector dims(int64_t rows, int64_t cols) {
        return dim_vector(static_cast<octave_idx_type>(rows), static_cast<octave_idx_type>(cols));
    }

    const char* module_;
    const octave_value_list& args_;
    int nargout_;
    // Deques: what they hold never moves, so pointers into it stay valid.
    std::deque<octave_value> fields_;
    std::deque<std::string> texts_;
    std::deque<NDArray> held_;
    std::deque<uint8NDArray> held_bytes_;
    result_slot results_[kSlots];
    std::vector<pending_warning> warnings_;
};

}  // namespace snp::octave_host
