#include "files/text_source.h"

#include <climits>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "core/failure.h"

namespace snp::files {

namespace {

// zlib's input buffer; its output buffer is twice as large.
constexpr unsigned kCompressedBlock = 128 * 1024;

[[noreturn]] void raise_stream_error(gzFile_s* gz) {
    int code = Z_OK;
    gzerror(gz, &code);
    if (code == Z_ERRNO) raise(failure::read_error);
    if (code == Z_MEM_ERROR) raise(failure::out_of_memory);
    raise(failure::bad_gzip);
}

}  // namespace

void gz_closer::operator()(gzFile_s* g) const { gzclose(g); }

text_source open_text_source(const char* path) {
    text_source s;
    s.file = open_for_reading(path);
    const int fd = ::fileno(s.file.get());
    unsigned char magic[2] = {0, 0};
    if (::pread(fd, magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
        // zlib owns a descriptor of its own, closed with the stream.
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) raise(failure::cannot_open);
        gzFile_s* gz = gzdopen(own, "rb");
        if (!gz) {
            ::close(own);
            raise(failure::out_of_memory);
        }
        s.gz.reset(gz);
        if (gzbuffer(gz, kCompressedBlock) != 0) raise(failure::out_of_memory);
    }
    return s;
}

size_t read_source(std::FILE* file, gzFile_s* gz, char* into, size_t n) {
    if (!gz) {
        const size_t got = std::fread(into, 1, n, file);
        if (got < n && std::ferror(file)) raise(failure::read_error);
        return got;
    }
    size_t got = 0;
    while (got < n) {
        const size_t want = n - got < INT_MAX ? n - got : INT_MAX;
        const int r = gzread(gz, into + got, static_cast<unsigned>(want));
        if (r < 0) raise_stream_error(gz);
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    if (got == 0) {
        // The end: a member cut short is an error too (zlib defers it). The
        // text before the cut is served first, so that a reader that stops
        // early fails where it would on a plain file cut there.
        int code = Z_OK;
        gzerror(gz, &code);
        if (code != Z_OK) raise_stream_error(gz);
    }
    return got;
}

void rewind_source(std::FILE* file, gzFile_s* gz) {
    if (gz) {
        if (gzrewind(gz) != 0) raise(failure::read_error);
        return;
    }
    if (std::fseek(file, 0, SEEK_SET) != 0) raise(failure::read_error);
    std::clearerr(file);
}

}  // namespace snp::files
