#include "files/bed_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/failure.h"
#include "core/interrupt.h"
#include "core/thread_count.h"
#include "files/open_file.h"
#include "files/path_expand.h"

namespace snp::files {

namespace {

// Reads count bytes at offset; false when the file ends first.
bool read_at(int fd, int64_t offset, uint8_t* into, int64_t count) {
    while (count > 0) {
        const ssize_t got = ::pread(fd, into, static_cast<size_t>(count), static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            raise(failure::read_error);
        }
        if (got == 0) return false;
        into += got;
        offset += got;
        count -= got;
    }
    return true;
}

// The counts of A1 for each 2-bit code; A2 counts are 2 minus them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void code_values(counted_allele allele, double v[4]) {
    const bool a1 = allele == counted_allele::a1;
    v[0] = a1 ? 2.0 : 0.0;
    v[1] = kNaN;
    v[2] = 1.0;
    v[3] = a1 ? 0.0 : 2.0;
}

}  // namespace

std::string companion_name(const char* bed, const char* ext) {
    std::string name(bed);
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name + ext;
}

int32_t count_lines(const char* path, failure cannot_open) {
    opened_file f;
    if (!open_without_waiting(path, open_mode::read, f)) raise(cannot_open);
    struct fd_guard {
        int fd;
        ~fd_guard() { ::close(fd); }
    } guard{f.fd};
    if (!f.regular) raise(cannot_open);
    int64_t lines = 0;
    char last = '\n';
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(f.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) raise(failure::read_error);
        if (got == 0) break;
        const char* end = chunk + got;
        for (const char* p = chunk; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
            ++lines;
        last = end[-1];
    }
    if (last != '\n') ++lines;
    if (lines > INT32_MAX) raise(failure::too_large);
    return static_cast<int32_t>(lines);
}

void check_bed_magic(std::FILE* file) {
    uint8_t magic[3] = {0, 0, 0};
    if (!read_at(::fileno(file), 0, magic, 3) || magic[0] != 0x6c || magic[1] != 0x1b)
        raise(failure::no_bed_magic);
    if (magic[2] == 0x00) raise(failure::bed_sample_major);
    if (magic[2] != 0x01) raise(failure::bed_is_pgen);
}

bed_file open_bed(const char* path) {
    bed_file bed;
    bed.file = open_for_reading(path);
    bed.before = stamp_of(bed.file.get());
    check_bed_magic(bed.file.get());
    const std::string name = expand_home(path);
    bed.size.samples = count_lines(companion_name(name.c_str(), ".fam").c_str(), failure::fam_missing);
    bed.size.snps = count_lines(companion_name(name.c_str(), ".bim").c_str(), failure::bim_missing);
    bed.size.block = (int64_t{bed.size.samples} + 3) / 4;
    if (bed.before.size != 3 + int64_t{bed.size.snps} * bed.size.block) raise(failure::bed_size_mismatch);
    return bed;
}

void zero_based_indices(const double* values, int32_t count, int32_t bound, failure not_whole,
                        failure out_of_range, int32_t* out) {
    const double top = static_cast<double>(bound);
    for (int32_t k = 0; k < count; ++k) {
        const double v = values[k];
        if (!(v >= 1.0 && v <= top)) {
            // A fraction in range is the more telling fault.
            if (std::isfinite(v) && v > 0.0 && v < top + 1.0 && v != std::trunc(v)) raise(not_whole);
            raise(out_of_range);
        }
        if (v != std::trunc(v)) raise(not_whole);
        out[k] = static_cast<int32_t>(v) - 1;
    }
}

namespace {

// The SNP columns j0 .. j1 - 1 of the result; the calling thread's share
// (pacer set) also looks for a pending interrupt. Any other thread only
// reads the file and writes its own columns, and stops when stop is set.
struct slice_job {
    int fd;
    int64_t block_bytes;
    const int32_t* rows;
    int32_t nR;
    const int32_t* cols;
    const double* v;
    const double (*quad)[4];
    bool run;
    double* out;
    std::atomic<bool>* stop;

    void columns(int32_t j0, int32_t j1, interrupt_pacer* pacer) const {
        std::vector<uint8_t> block(static_cast<size_t>(block_bytes));
        const size_t n = static_cast<size_t>(nR);
        for (int32_t j = j0; j < j1; ++j) {
            if (pacer) pacer->add(nR + 64);
            else if (stop->load(std::memory_order_relaxed)) return;
            double* col = out + n * static_cast<size_t>(j);
            if (j > j0 && cols[j] == cols[j - 1]) {
                std::memcpy(col, col - n, n * sizeof(double));
                continue;
            }
            if (!read_at(fd, 3 + int64_t{cols[j]} * block_bytes, block.data(), block_bytes))
                raise(failure::file_changed);
            if (run) {
                const uint8_t* b = block.data() + rows[0] / 4;
                int32_t i = 0;
                for (; i + 4 <= nR; i += 4, ++b) std::memcpy(col + i, quad[*b], sizeof quad[0]);
                for (int32_t s = 0; i < nR; ++i, ++s) col[i] = quad[*b][s];
            } else {
                const uint8_t* b = block.data();
                for (int32_t i = 0; i < nR; ++i) {
                    const int32_t r = rows[i];
                    col[i] = v[(b[r >> 2] >> ((r & 3) << 1)) & 3];
                }
            }
        }
    }
};

// Threads for a slice: the call's cap (SNP_THREADS, else the cores), at
// most 4; one per 2^20 cells at least, since a thread pays only where it
// has pages of the result of its own to fill.
int slice_threads(int64_t cells, int32_t nC) {
    const int64_t want = std::min<int64_t>({int64_t{thread_cap()}, 4, cells >> 20, nC});
    return static_cast<int>(std::max<int64_t>(want, 1));
}

}  // namespace

void read_bed_slice(bed_file& bed, const int32_t* rows, int32_t nR, const int32_t* cols, int32_t nC,
                    counted_allele allele, double* out) {
    double v[4];
    code_values(allele, v);
    // All four calls of each byte value at once, for runs of whole bytes.
    double quad[256][4];
    for (int b = 0; b < 256; ++b)
        for (int s = 0; s < 4; ++s) quad[b][s] = v[(b >> (2 * s)) & 3];
    // Rows r0, r0 + 1, ... from a byte boundary: the whole-table case.
    bool run = nR > 0 && rows[0] % 4 == 0;
    for (int32_t i = 1; run && i < nR; ++i) run = rows[i] == rows[0] + i;

    check_interrupt();
    std::atomic<bool> stop{false};
    const slice_job job{::fileno(bed.file.get()), bed.size.block, rows, nR, cols, v, quad, run, out, &stop};
    const int threads = slice_threads(int64_t{nR} * nC, nC);
    interrupt_pacer pacer;
    if (threads == 1) {
        job.columns(0, nC, &pacer);
    } else {
        // Equal runs of columns; every thread's failure is kept, and the
        // first one raised once all have ended.
        std::vector<failure> failed(static_cast<size_t>(threads), failure::out_of_memory);
        std::vector<char> has_failed(static_cast<size_t>(threads), 0);
        auto share = [&](int t, interrupt_pacer* p) {
            const int32_t j0 = static_cast<int32_t>(int64_t{nC} * t / threads);
            const int32_t j1 = static_cast<int32_t>(int64_t{nC} * (t + 1) / threads);
            try {
                job.columns(j0, j1, p);
            } catch (const failure_error& f) {
                failed[static_cast<size_t>(t)] = f.code;
                has_failed[static_cast<size_t>(t)] = 1;
                stop = true;
            } catch (const std::bad_alloc&) {
                has_failed[static_cast<size_t>(t)] = 1;
                stop = true;
            }
        };
        std::vector<std::thread> pool;
        try {
            for (int t = 1; t < threads; ++t) pool.emplace_back(share, t, nullptr);
        } catch (const std::system_error&) {
            // Fewer threads than asked for: the calling thread does the rest.
            stop = true;
            for (std::thread& th : pool) th.join();
            stop = false;
            pool.clear();
            std::fill(has_failed.begin(), has_failed.end(), 0);
            job.columns(0, nC, &pacer);
        }
        if (!pool.empty()) {
            share(0, &pacer);
            for (std::thread& th : pool) th.join();
            for (int t = 0; t < threads; ++t)
                if (has_failed[static_cast<size_t>(t)]) raise(failed[static_cast<size_t>(t)]);
        }
    }
    if (!unchanged(bed.before, stamp_of(bed.file.get()))) raise(failure::file_changed);
}

}  // namespace snp::files
