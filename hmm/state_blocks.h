// The states of one step taken in blocks of 4, then 2, then 1: each block
// runs its folds side by side so that the processor overlaps their exp and
// log calls, which a single fold, each step waiting on the last, cannot.
// Every fold keeps its own terms and order, so the blocking changes no bit.
#pragma once

#include <cstdint>
#include <type_traits>

namespace snp {

// block(width, first) for consecutive blocks covering states 0..n-1; width
// is a std::integral_constant, so each width is its own instantiation.
template <class Block>
inline void for_state_blocks(int32_t n, Block&& block) {
    int32_t s = 0;
    for (; s + 4 <= n; s += 4) block(std::integral_constant<int, 4>{}, s);
    for (; s + 2 <= n; s += 2) block(std::integral_constant<int, 2>{}, s);
    for (; s < n; ++s) block(std::integral_constant<int, 1>{}, s);
}

}  // namespace snp
