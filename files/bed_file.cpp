#include "files/bed_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/failure.h"
#include "core/interrupt.h"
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

    std::vector<uint8_t> block(static_cast<size_t>(bed.size.block));
    const int fd = ::fileno(bed.file.get());
    const size_t n = static_cast<size_t>(nR);
    check_interrupt();
    interrupt_pacer pacer;
    for (int32_t j = 0; j < nC; ++j) {
        pacer.add(nR + 64);
        double* col = out + n * static_cast<size_t>(j);
        if (j > 0 && cols[j] == cols[j - 1]) {
            std::memcpy(col, col - n, n * sizeof(double));
            continue;
        }
        if (!read_at(fd, 3 + int64_t{cols[j]} * bed.size.block, block.data(), bed.size.block))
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
    if (!unchanged(bed.before, stamp_of(bed.file.get()))) raise(failure::file_changed);
}

}  // namespace snp::files
