// C-heap blocks of the core: sized from signed 32-bit element counts,
// never null on return (an allocation failure raises failure::out_of_memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace snp {

// Element count rows*cols (or a*b*c) as the core's 32-bit count; a product
// that does not fit is refused rather than wrapped.
int32_t checked_count(int64_t product);

// malloc of count elements of elem_size bytes; count <= 0 gives a valid
// empty block.
void* heap_alloc(int32_t count, size_t elem_size);

struct heap_release {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using heap_array = std::unique_ptr<T[], heap_release>;

}  // namespace snp
