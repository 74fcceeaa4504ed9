// The two passes over a 0/1 text matrix file: count its data rows and
// values, then pack them into the caller's R x B bytes (column-major, eight
// values per byte, least significant bit first). Lines whose first
// character is '#' are comments in both passes.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include "files/line_reader.h"
#include "files/text_source.h"
#include "files/token_checks.h"

namespace snp::files {

struct table_size {
    int32_t rows = 0;
    int32_t cols = 0;
    int64_t bytes = 0;  // the file's length as the counting pass read it
};

// Counting pass from the reader's position to the end of the file: raises
// empty_row and different_columns at the first such data row, too_large past
// 2^31 - 1 rows.
table_size count_file(line_reader& reader);

// Byte columns of the packed matrix: floor((C - 1) / 8) + 1, truncating.
inline int32_t byte_columns(int32_t cols) { return (cols - 1) / 8 + 1; }

// Reading pass into bytes (t.rows x byte_columns(t.cols), zero-filled). It
// must meet the table that count_file found: the same data rows with the
// same number of values, then only comments, and the same length; anything
// else raises file_changed. Values other than 0 and 1 are noted in odd, by
// line number (comments counted) and value number.
void readMatrix(line_reader& reader, const table_size& t, uint8_t* bytes, token_notes& odd);

// What fstat tells of an open file's identity and last change.
struct file_stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    nlink_t links = 0;
};
file_stamp stamp_of(std::FILE* file);

// The same file, not written to in between. A change of status alone that
// comes with a lower link count (the name removed or replaced) does not
// touch the bytes of the open file, which still read as they were; with a
// link added, a rewrite that set its time back would look the same, so
// that is a change.
bool unchanged(const file_stamp& before, const file_stamp& after);

// A 0/1 text matrix file read in two passes with the packed matrix created
// by the caller between them: opening counts (raising what count_file
// raises, and too_large for a packed matrix of 2^31 bytes or more) and
// closes the file again, so that the caller creates the matrix holding no
// file and no buffer (a host may end the call inside that allocation
// without running destructors); pack opens the same path again, reads, and
// raises file_changed when it is not the file counted or was changed
// meanwhile. A gzip file is decompressed in each pass; its stamps are
// checked. The path must outlive the object.
class bit_table_file {
public:
    explicit bit_table_file(const char* path);
    const table_size& size() const { return size_; }
    int32_t byte_cols() const { return byte_columns(size_.cols); }
    void pack(uint8_t* bytes);
    // After pack: the values other than 0 and 1.
    const token_notes& not_bits() const { return not_bits_; }

private:
    const char* path_;
    file_stamp before_;
    table_size size_;
    token_notes not_bits_;
};

}  // namespace snp::files
