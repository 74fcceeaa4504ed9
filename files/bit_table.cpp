#include "files/bit_table.h"

#include "files/text_tokens.h"
#include "files/value_parse.h"
#include "host/fault.h"

namespace text_file {

namespace {

bool is_comment(const line_view& line) { return line.begin < line.end && *line.begin == '#'; }

}  // namespace

table_size count_file(line_reader& reader, const bit_table_messages& text) {
    table_size t;
    line_view line;
    while (readline(reader, line)) {
        if (is_comment(line)) continue;
        int64_t count = count_values(line.begin, line.end);
        if (count == 0) fail("emptyRow", text.empty_row);
        // A line is shorter than 2^30 bytes, so the count fits.
        if (t.cols == 0) t.cols = static_cast<int32_t>(count);
        else if (count != t.cols) fail("differentColumns", text.different_columns);
        if (t.rows == INT32_MAX) fail("tooLarge", text.too_large);
        ++t.rows;
    }
    t.bytes = reader.offset;
    return t;
}

void readMatrix(line_reader& reader, const table_size& t, uint8_t* bytes,
                const bit_table_messages& text) {
    line_view line;
    for (int32_t i = 0; i < t.rows; ++i) {
        do {
            if (!readline(reader, line)) fail("fileChanged", text.changed);
        } while (is_comment(line));
        if (!pack_values(line.begin, line.end, t.cols, bytes + i, static_cast<size_t>(t.rows),
                         reads_as_one))
            fail("fileChanged", text.changed);
    }
    while (readline(reader, line))
        if (!is_comment(line)) fail("fileChanged", text.changed);
    if (reader.offset != t.bytes) fail("fileChanged", text.changed);
}

}  // namespace text_file
