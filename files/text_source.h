// The bytes of a text matrix file as the readers see them: the file itself,
// or, when its first two bytes are the gzip magic (plain gzip, bgzip, any
// number of members), what it decompresses to. The file stays open beside
// the stream, so that its identity and change stamps are those of the
// compressed file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "files/line_reader.h"

namespace snp::files {

struct gz_closer {
    void operator()(gzFile_s* g) const;
};
using gz_handle = std::unique_ptr<gzFile_s, gz_closer>;

struct text_source {
    file_handle file;
    gz_handle gz;  // null for a plain file
};

// Opens as open_for_reading does (cannot_open), then looks at the first
// bytes without moving the file's position.
text_source open_text_source(const char* path);

// Up to n bytes from the source, fewer only at its end. A read error raises
// read_error; a compressed stream that is corrupt raises bad_gzip, and so
// does one that ends inside a member, once the text before the cut is read.
size_t read_source(std::FILE* file, gzFile_s* gz, char* into, size_t n);

// Back to the first byte (of the decompressed text).
void rewind_source(std::FILE* file, gzFile_s* gz);

}  // namespace snp::files
