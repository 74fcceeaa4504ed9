#include "files/text_matrix_writer.h"

#include <algorithm>
#include <vector>

bool write_text_matrix(std::FILE* file, const double* data, int32_t rows, int32_t cols,
                       const value_printer& printer) {
    if (rows <= 0 || cols <= 0) return true;
    // Room for a whole block plus the longest value and a newline, so a
    // value is never split and the buffer is never outgrown.
    const size_t slack = printer.max_bytes + 2;
    std::vector<char> buffer(std::max(kWriteBlockBytes, 4 * slack) + slack);
    const size_t block = buffer.size() - slack;
    char* const start = buffer.data();
    char* o = start;
    auto flush = [&]() {
        const size_t n = static_cast<size_t>(o - start);
        o = start;
        return std::fwrite(start, 1, n, file) == n;
    };
    const size_t stride = static_cast<size_t>(rows);
    for (int32_t i = 0; i < rows; ++i) {
        size_t at = static_cast<size_t>(i);
        for (int32_t j = 0; j < cols; ++j, at += stride) {
            o += print_value(printer, data[at], o);
            if (static_cast<size_t>(o - start) >= block && !flush()) return false;
        }
        *o++ = '\n';
    }
    return flush();
}
