#include "files/text_matrix_writer.h"

#include <algorithm>
#include <vector>

#include "core/interrupt.h"
#include "files/output_file.h"

namespace snp::files {

namespace {

// A row walked in storage order steps `rows` doubles per value: a cache line,
// often a page, per value. Blocks of rows are first copied out row-major,
// reading each column's run of the block's rows at once.
constexpr size_t kTileValues = size_t{1} << 18;  // 2 MiB of doubles
constexpr size_t kMaxTileRows = 256;
// Each column's run is a separate stream the hardware does not foresee; ask
// for the run a few columns ahead so that its misses overlap.
constexpr size_t kPrefetchColumns = 8;

inline void prefetch_run(const double* p, size_t count) {
#if defined(__GNUC__) || defined(__clang__)
    const char* bytes = reinterpret_cast<const char*>(p);
    for (size_t b = 0; b < count * sizeof(double); b += 64) __builtin_prefetch(bytes + b);
#else
    (void)p;
    (void)count;
#endif
}

}  // namespace

void write_text_matrix(int fd, const double* data, int32_t rows, int32_t cols,
                       const value_printer& printer) {
    check_interrupt();
    if (rows <= 0 || cols <= 0) return;
    // Room for a whole block plus the longest value and a newline, so a
    // value is never split and the buffer is never outgrown.
    const size_t slack = printer.max_bytes + 2;
    std::vector<char> buffer(std::max(kWriteBlockBytes, 4 * slack) + slack);
    const size_t block = buffer.size() - slack;
    char* const start = buffer.data();
    char* o = start;
    interrupt_pacer pacer;  // values printed
    auto flush = [&]() {
        const size_t n = static_cast<size_t>(o - start);
        o = start;
        write_all(fd, start, n);
    };
    const size_t m = static_cast<size_t>(rows), n = static_cast<size_t>(cols);
    auto write_row = [&](const double* v, size_t step) {
        for (size_t j = 0, at = 0; j < n; ++j, at += step) {
            o += print_value(printer, v[at], o);
            if (static_cast<size_t>(o - start) >= block) flush();
        }
        *o++ = '\n';
        pacer.add(static_cast<int64_t>(n));
    };

    const size_t tile_rows = std::min({kMaxTileRows, kTileValues / n, m});
    if (tile_rows < 2) {
        for (size_t i = 0; i < m; ++i)
            write_row(data + i, m);
        flush();
        return;
    }
    std::vector<double> tile(tile_rows * n);
    for (size_t i0 = 0; i0 < m; i0 += tile_rows) {
        const size_t h = std::min(tile_rows, m - i0);
        for (size_t j = 0; j < n; ++j) {
            if (j + kPrefetchColumns < n) prefetch_run(data + i0 + (j + kPrefetchColumns) * m, h);
            for (size_t r = 0; r < h; ++r) tile[r * n + j] = data[i0 + r + j * m];
        }
        for (size_t r = 0; r < h; ++r)
            write_row(tile.data() + r * n, 1);
    }
    flush();
}

void write_matrix_file(const char* path, const double* data, int32_t rows, int32_t cols,
                       const value_printer& printer) {
    output_file out(path);
    write_text_matrix(out.fd(), data, rows, cols, printer);
    out.commit();
}

}  // namespace snp::files
