#include "files/line_reader.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/failure.h"
#include "files/open_file.h"

namespace snp::files {

namespace {

// Reads go to the front of the buffer, which stays in cache; much larger
// requests were measured to run at a fraction of the speed.
constexpr size_t kBlock = 128 * 1024;

void update_capacity(line_reader& r, int64_t length, bool newline) {
    int32_t c = r.max_line_len;
    while (length >= c) c *= 2;  // length < largest_capacity, so c stays within it
    // fgets needs one more read, after a doubling, to see the end of a file
    // that does not end in a newline; at the largest capacity the line fits
    // as it is.
    if (!newline && c < r.largest_capacity) c *= 2;
    r.max_line_len = c;
}

// Room for one more block behind the bytes kept.
void make_room(line_reader& r) {
    if (r.buffer_size - r.fill >= kBlock) return;
    // Doubling keeps the copying linear; no line needs more than the
    // largest capacity plus a block.
    size_t want = r.fill + kBlock;
    size_t doubled = 2 * r.buffer_size;
    size_t ceiling = static_cast<size_t>(r.largest_capacity) + kBlock;
    if (doubled > ceiling) doubled = ceiling;
    if (want < doubled) want = doubled;
    char* grown = static_cast<char*>(std::realloc(r.buffer.get(), want));
    if (!grown) raise(failure::out_of_memory);
    r.buffer.release();
    r.buffer.reset(grown);
    r.buffer_size = want;
}

void read_block(line_reader& r) {
    make_room(r);
    size_t got = std::fread(r.buffer.get() + r.fill, 1, kBlock, r.file);
    if (got < kBlock && std::ferror(r.file)) raise(failure::read_error);
    if (got == 0) r.at_end = true;
    r.fill += got;
}

bool next_line(line_reader& r, line_view* out) {
    size_t scan = r.pos;
    int64_t length = 0;
    bool nul = false;
    for (;;) {
        char* base = r.buffer.get();
        const char* nl = static_cast<const char*>(std::memchr(base + scan, '\n', r.fill - scan));
        size_t upto = nl ? static_cast<size_t>(nl - base) + 1 : r.fill;
        length += static_cast<int64_t>(upto - scan);
        if (length >= r.largest_capacity) raise(failure::line_too_long);
        // Every byte of the line is looked at once, whichever block it came
        // in, skipped lines too; a line too long is that first.
        if (!nul && std::memchr(base + scan, '\0', upto - scan)) nul = true;
        if (nl || r.at_end) {
            if (length == 0) return false;
            if (nul) raise(failure::nul_in_line);
            size_t stop = nl ? upto - 1 : upto;
            if (out) *out = line_view{base + r.pos, base + stop};
            r.pos = upto;
            r.offset += length;
            r.pacer.add(length);
            update_capacity(r, length, nl != nullptr);
            return true;
        }
        // The line goes on past the bytes read: keep its text at the front
        // (none of a skipped line's).
        size_t kept = out ? r.fill - r.pos : 0;
        if (kept > 0 && r.pos > 0) std::memmove(base, base + r.pos, kept);
        r.pos = 0;
        r.fill = kept;
        scan = kept;
        read_block(r);
    }
}

}  // namespace

file_handle open_for_reading(const char* path) {
    // Only a regular file is read: a directory opens but cannot be read, a
    // FIFO would block the host until a writer came, and neither a FIFO nor
    // a device can be read twice as text_to_bits does.
    opened_file f;
    if (!open_without_waiting(path, open_mode::read, f)) raise(failure::cannot_open, errno);
    std::FILE* raw = f.regular ? ::fdopen(f.fd, "rb") : nullptr;
    if (!raw) {
        // The system's reason where there is one (a folder: EISDIR).
        struct stat st;
        const int e = f.regular ? errno
                                : (::fstat(f.fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : 0);
        ::close(f.fd);
        raise(failure::cannot_open, e);
    }
    return file_handle(raw);
}

void reader_start(line_reader& r, std::FILE* file) {
    r.file = file;
    r.max_line_len = kFirstCapacity;
    if (!r.buffer) {
        char* p = static_cast<char*>(std::malloc(kBlock));
        if (!p) raise(failure::out_of_memory);
        r.buffer.reset(p);
        r.buffer_size = kBlock;
    }
    r.pos = r.fill = 0;
    r.at_end = false;
    r.offset = 0;
    check_interrupt();
}

bool readline(line_reader& r, line_view& out) { return next_line(r, &out); }

bool skipline(line_reader& r) { return next_line(r, nullptr); }

void reader_rewind(line_reader& r) {
    if (std::fseek(r.file, 0, SEEK_SET) != 0) raise(failure::read_error);
    std::clearerr(r.file);
    r.pos = r.fill = 0;
    r.at_end = false;
    r.offset = 0;
}

}  // namespace snp::files
