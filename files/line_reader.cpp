#include "files/line_reader.h"

#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define TEXT_FILE_POSIX 1
#endif

#include "host/fault.h"

namespace text_file {

namespace {

// Reads go to the front of the buffer, which stays in cache; much larger
// requests were measured to run at a fraction of the speed.
constexpr size_t kBlock = 128 * 1024;
constexpr size_t kNone = static_cast<size_t>(-1);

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
    if (!grown) fail_out_of_memory();
    r.buffer.release();
    r.buffer.reset(grown);
    r.buffer_size = want;
}

void read_block(line_reader& r) {
    make_room(r);
    size_t got = std::fread(r.buffer.get() + r.fill, 1, kBlock, r.file);
    if (got < kBlock && std::ferror(r.file)) fail("readError", r.read_error_message);
    if (got == 0) r.at_end = true;
    r.fill += got;
}

bool next_line(line_reader& r, line_view* out) {
    size_t scan = r.pos;
    // Where the line's text ended, at a NUL (or at once, for a skipped line):
    // bytes behind it are counted but not kept.
    size_t text_end = out ? kNone : r.pos;
    int64_t length = 0;
    for (;;) {
        char* base = r.buffer.get();
        const char* nl = static_cast<const char*>(std::memchr(base + scan, '\n', r.fill - scan));
        size_t upto = nl ? static_cast<size_t>(nl - base) + 1 : r.fill;
        if (text_end == kNone) {
            const void* z = std::memchr(base + scan, '\0', upto - scan);
            if (z) text_end = static_cast<size_t>(static_cast<const char*>(z) - base);
        }
        length += static_cast<int64_t>(upto - scan);
        if (length >= r.largest_capacity) fail("lineTooLong", r.too_long_message);
        if (nl || r.at_end) {
            if (length == 0) return false;
            size_t stop = nl ? upto - 1 : upto;
            if (text_end != kNone && text_end < stop) stop = text_end;
            if (out) *out = line_view{base + r.pos, base + stop};
            r.pos = upto;
            r.offset += length;
            update_capacity(r, length, nl != nullptr);
            return true;
        }
        // The line goes on past the bytes read: keep its text at the front.
        size_t keep_to = text_end != kNone ? text_end : r.fill;
        size_t kept = keep_to - r.pos;
        if (kept > 0 && r.pos > 0) std::memmove(base, base + r.pos, kept);
        if (text_end != kNone) text_end = kept;
        r.pos = 0;
        r.fill = kept;
        scan = kept;
        read_block(r);
    }
}

}  // namespace

file_handle open_for_reading(const char* path, const char* message) {
#if defined(TEXT_FILE_POSIX)
    // Only a regular file is read: a directory opens here but cannot be
    // read, a FIFO would block the host until a writer came (O_NONBLOCK
    // lets the open itself return), and neither a FIFO nor a device can be
    // read twice as text_to_bits does.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail("cannotOpen", message);
    struct stat st;
    int flags = ::fcntl(fd, F_GETFL);
    std::FILE* raw = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        raw = ::fdopen(fd, "rb");
    if (!raw) {
        ::close(fd);
        fail("cannotOpen", message);
    }
    return file_handle(raw);
#else
    file_handle f(std::fopen(path, "rb"));
    if (!f) fail("cannotOpen", message);
    return f;
#endif
}

void reader_start(line_reader& r, std::FILE* file) {
    r.file = file;
    r.max_line_len = kFirstCapacity;
    if (!r.buffer) {
        char* p = static_cast<char*>(std::malloc(kBlock));
        if (!p) fail_out_of_memory();
        r.buffer.reset(p);
        r.buffer_size = kBlock;
    }
    r.pos = r.fill = 0;
    r.at_end = false;
    r.offset = 0;
}

bool readline(line_reader& r, line_view& out) { return next_line(r, &out); }

bool skipline(line_reader& r) { return next_line(r, nullptr); }

void reader_rewind(line_reader& r) {
    if (std::fseek(r.file, 0, SEEK_SET) != 0) fail("readError", r.read_error_message);
    std::clearerr(r.file);
    r.pos = r.fill = 0;
    r.at_end = false;
    r.offset = 0;
}

}  // namespace text_file
