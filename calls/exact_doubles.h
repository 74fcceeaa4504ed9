// Whole numbers of another class as doubles, for the hosts whose
// whole_doubles converts (calls/argument_view.h).
#pragma once

#include <cstddef>
#include <type_traits>

namespace snp::calls {

// Exact for every class but the 64-bit integers, whose values beyond 2^53
// in magnitude have no double of their own (false then).
template <class T>
bool exact_doubles_of(const T* in, std::size_t n, double* out) {
    constexpr double kTop = 9007199254740992.0;  // 2^53
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (sizeof(T) == 8 && std::is_integral_v<T>) {
            const bool fits = std::is_signed_v<T> ? (in[i] >= -static_cast<T>(kTop) && in[i] <= static_cast<T>(kTop))
                                                  : in[i] <= static_cast<T>(kTop);
            if (!fits) return false;
        }
        out[i] = static_cast<double>(in[i]);
    }
    return true;
}

}  // namespace snp::calls
