#include "files/row_slice.h"

#include <cstddef>

#include "core/failure.h"
#include "files/text_source.h"
#include "files/text_tokens.h"

namespace snp::files {

namespace {

// An index truncated toward zero; one that is NaN or outside 1 .. 2^31 - 1
// can never match a line or a value, and is 0.
int64_t wanted(double v) {
    if (!(v >= 1.0 && v < 2147483648.0)) return 0;
    return static_cast<int64_t>(v);
}

size_t at_of(int32_t k, int32_t nR, int32_t m) {
    return static_cast<size_t>(k) + static_cast<size_t>(nR) * static_cast<size_t>(m);
}

}  // namespace

bool checkIncreasingOrder(const double* list, int32_t length) {
    for (int32_t i = 0; i + 1 < length; ++i)
        if (list[i] > list[i + 1]) return false;
    return true;
}

void readRow(const line_view& line, double* out, int32_t nR, int32_t nC, int32_t k,
             const double* cols, const value_mode& mode, int64_t line_number,
             token_notes& not_numbers) {
    const char* p = line.begin;
    int64_t taken = 0;  // value number of the last value read
    int64_t previous = 0;
    for (int32_t m = 0; m < nC;) {
        const int64_t c = wanted(cols[m]);
        const size_t at = at_of(k, nR, m);
        if (m > 0 && c == previous) {
            out[at] = out[at - static_cast<size_t>(nR)];
            ++m;
            continue;
        }
        if (c <= taken) raise(failure::column_index_out_of_range);
        int64_t skip = c - taken - 1;
        if (skip > 0) {
            p = skip_values(p, line.end, skip);
            if (skip > 0) raise(failure::column_index_out_of_range);
        }
        // Consecutive columns are read in one go.
        int32_t run = 1;
        while (m + run < nC && wanted(cols[m + run]) == c + run) ++run;
        token_misses missed;
        if (!read_values(mode, p, line.end, run, out + at, static_cast<size_t>(nR), &missed))
            raise(failure::column_index_out_of_range);
        not_numbers.note(line_number, c + missed.first, missed.count);
        taken = previous = c + run - 1;
        m += run;
    }
}

void readLines(line_reader& reader, double* out, int32_t nR, int32_t nC, const double* rows,
               const double* cols, token_notes& not_numbers) {
    int64_t line_number = 0;
    int32_t k = 0;
    const value_mode mode = current_value_mode();
    while (k < nR) {
        const int64_t want = wanted(rows[k]);
        if (want <= line_number) {
            // Never matched: the file is read to its end, as a search would.
            while (skipline(reader)) {
            }
            raise(failure::row_index_out_of_range);
        }
        for (; line_number + 1 < want; ++line_number)
            if (!skipline(reader)) raise(failure::row_index_out_of_range);
        line_view line;
        if (!readline(reader, line)) raise(failure::row_index_out_of_range);
        ++line_number;
        readRow(line, out, nR, nC, k, cols, mode, line_number, not_numbers);
        reader.pacer.add(nC);
        // A repeated row index takes the same line again.
        for (++k; k < nR && wanted(rows[k]) == line_number; ++k) {
            for (int32_t m = 0; m < nC; ++m) {
                const size_t at = at_of(k, nR, m);
                out[at] = out[at - 1];
            }
            reader.pacer.add(nC);
        }
    }
}

token_notes slice_text_file(const char* path, const double* rows, int32_t nR,
                            const double* cols, int32_t nC, double* out) {
    if (!checkIncreasingOrder(rows, nR) || !checkIncreasingOrder(cols, nC))
        raise(failure::not_increasing);
    line_reader reader;
    text_source source = open_text_source(path);
    reader_start(reader, source);
    token_notes not_numbers;
    readLines(reader, out, nR, nC, rows, cols, not_numbers);
    return not_numbers;
}

}  // namespace snp::files
