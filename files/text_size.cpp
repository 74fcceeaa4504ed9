#include "files/text_size.h"

namespace snp::files {

table_size text_file_size(const char* path) {
    text_source source = open_text_source(path);
    line_reader reader;
    reader_start(reader, source);
    return count_file(reader);
}

}  // namespace snp::files
