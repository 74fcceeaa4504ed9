// Growable line reader for text matrix files.
//
// A line is what fgets would deliver: the bytes up to and including the next
// newline, or the rest of the file when it does not end in one. The file is
// read in blocks and lines are located with memchr; only a line that runs
// past the end of a block is copied, to the front of the one buffer.
//
// `max_line_len` follows the capacity rule of a buffer that starts at 1024
// bytes and doubles until the line fits with its terminating NUL (and, for a
// last line without newline, once more): callers and tests see the same
// capacity as with fgets, but only the block buffer is allocated.
//
// A UTF-8 byte-order mark at the start of the file is not part of its first
// line.
//
// A text matrix holds no NUL byte; a C-string reader would lose the rest of
// such a line or merge the next one into it, so a file with one is refused.
//
// Failures are raised as codes: line_too_long, nul_in_line, read_error,
// bad_gzip, cannot_open, out_of_memory, interrupted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/interrupt.h"

struct gzFile_s;  // zlib's stream

namespace snp::files {

// Largest capacity a signed 32-bit count reaches by doubling from 1024; a
// line of that many bytes or more is refused.
constexpr int32_t kLargestCapacity = int32_t{1} << 30;
constexpr int32_t kFirstCapacity = 1024;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// Opens a file for reading; a missing or unreadable file, or one that is not
// a regular file (a directory, a FIFO, a device), raises cannot_open. Never
// waits. A leading "~" names the home folder.
file_handle open_for_reading(const char* path);

// The text of one line: [begin, end), without its newline. Valid until the
// next call on the reader.
struct line_view {
    const char* begin;
    const char* end;
};

struct char_release {
    void operator()(char* p) const { std::free(p); }
};

struct line_reader {
    // The largest capacity is lowered only by tests.
    explicit line_reader(int32_t largest = kLargestCapacity) : largest_capacity(largest) {}

    std::FILE* file = nullptr;
    gzFile_s* gz = nullptr;  // set: the text is what the file decompresses to
    int32_t max_line_len = kFirstCapacity;
    int32_t largest_capacity;

    std::unique_ptr<char, char_release> buffer;
    size_t buffer_size = 0;
    size_t pos = 0;   // first unread byte
    size_t fill = 0;  // end of the bytes read
    bool at_end = false;
    bool at_start = true;  // no byte read yet: a byte-order mark may come
    int64_t offset = 0;  // bytes of the text handed out as lines so far
    interrupt_pacer pacer;  // bytes read
};

// Set-up for one call: capacity 1024, no file yet. Looks for a pending
// interrupt once, so that even a short file sees one.
void reader_start(line_reader& r, std::FILE* file);
// The same for a file opened by open_text_source (files/text_source.h),
// which may be compressed.
struct text_source;
void reader_start(line_reader& r, text_source& source);

// Reads the next line. Returns false when the file has no more bytes. A line
// of largest_capacity bytes or more raises line_too_long, a NUL byte in it
// nul_in_line, a read error read_error.
bool readline(line_reader& r, line_view& out);

// As readline, for a line whose text is not wanted: nothing is copied.
bool skipline(line_reader& r);

// Back to the start of the file for a second pass; the capacity is kept.
void reader_rewind(line_reader& r);

}  // namespace snp::files
