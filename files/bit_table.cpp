#include "files/bit_table.h"

#include <sys/stat.h>

#include "core/failure.h"
#include "files/text_tokens.h"
#include "files/value_parse.h"

namespace snp::files {

namespace {

bool is_comment(const line_view& line) { return line.begin < line.end && *line.begin == '#'; }

}  // namespace

table_size count_file(line_reader& reader) {
    table_size t;
    line_view line;
    while (readline(reader, line)) {
        if (is_comment(line)) continue;
        int64_t count = count_values(line.begin, line.end);
        if (count == 0) raise(failure::empty_row);
        // A line is shorter than 2^30 bytes, so the count fits.
        if (t.cols == 0) t.cols = static_cast<int32_t>(count);
        else if (count != t.cols) raise(failure::different_columns);
        if (t.rows == INT32_MAX) raise(failure::too_large);
        ++t.rows;
    }
    t.bytes = reader.offset;
    return t;
}

void readMatrix(line_reader& reader, const table_size& t, uint8_t* bytes, token_notes& odd) {
    line_view line;
    int64_t line_number = 0;
    for (int32_t i = 0; i < t.rows; ++i) {
        do {
            if (!readline(reader, line)) raise(failure::file_changed);
            ++line_number;
        } while (is_comment(line));
        token_misses row;
        if (!pack_values(line.begin, line.end, t.cols, bytes + i, static_cast<size_t>(t.rows),
                         reads_as_one, &row))
            raise(failure::file_changed);
        odd.note(line_number, row.first + 1, row.count);
    }
    while (readline(reader, line))
        if (!is_comment(line)) raise(failure::file_changed);
    if (reader.offset != t.bytes) raise(failure::file_changed);
}

file_stamp stamp_of(std::FILE* file) {
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0) raise(failure::read_error);
    file_stamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtime_s = st.st_mtim.tv_sec;
    s.mtime_ns = st.st_mtim.tv_nsec;
    s.ctime_s = st.st_ctim.tv_sec;
    s.ctime_ns = st.st_ctim.tv_nsec;
    s.links = st.st_nlink;
    return s;
}

bool unchanged(const file_stamp& a, const file_stamp& b) {
    if (a.device != b.device || a.inode != b.inode || a.size != b.size || a.mtime_s != b.mtime_s ||
        a.mtime_ns != b.mtime_ns)
        return false;
    // A link added is a change even within one tick of the status clock.
    if (b.links > a.links) return false;
    const bool same_status = a.ctime_s == b.ctime_s && a.ctime_ns == b.ctime_ns;
    return same_status || b.links < a.links;
}

bit_table_file::bit_table_file(const char* path) : path_(path) {
    text_source source = open_text_source(path);
    before_ = stamp_of(source.file.get());
    line_reader reader;
    reader_start(reader, source);
    size_ = count_file(reader);
    if (int64_t{size_.rows} * byte_cols() > INT32_MAX) raise(failure::too_large);
}

void bit_table_file::pack(uint8_t* bytes) {
    text_source source;
    try {
        source = open_text_source(path_);
    } catch (const failure_error& e) {
        // Gone, or no longer a readable regular file, since it was counted.
        if (e.code != failure::cannot_open) throw;
        raise(failure::file_changed);
    }
    if (!unchanged(before_, stamp_of(source.file.get()))) raise(failure::file_changed);
    line_reader reader;
    reader_start(reader, source);
    not_bits_ = token_notes{};
    readMatrix(reader, size_, bytes, not_bits_);
    if (!unchanged(before_, stamp_of(source.file.get()))) raise(failure::file_changed);
}

}  // namespace snp::files
