#include "core/heap_block.h"

#include <limits>

#include "core/failure.h"

namespace snp {

int32_t checked_count(int64_t product) {
    if (product < 0 || product > std::numeric_limits<int32_t>::max())
        raise(failure::array_too_large);
    return static_cast<int32_t>(product);
}

void* heap_alloc(int32_t count, size_t elem_size) {
    size_t bytes = count > 0 ? static_cast<size_t>(count) * elem_size : 0;
    // malloc(0) may legally return null; ask for one byte so null means failure.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) raise(failure::out_of_memory);
    return p;
}

}  // namespace snp
