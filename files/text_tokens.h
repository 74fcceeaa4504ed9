// Tokenising of a text matrix line, shared by the two readers.
//
// Values are split at blanks and tabs; runs of separators count as one and
// leading separators are skipped. The newline belongs to the last value (it
// is trailing text to every conversion), and a token that begins with the
// newline, left by separators at the end of a line, is no value. So on a
// line's text without its newline (line_view), the values are exactly the
// maximal runs of bytes other than blank and tab.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/token_checks.h"

namespace snp::files {

inline bool is_separator(char c) { return c == ' ' || c == '\t'; }

struct token {
    const char* begin;
    const char* end;
};

// The next value at or after p; false when the text has no more.
inline bool next_token(const char*& p, const char* end, token& t) {
    while (p < end && is_separator(*p)) ++p;
    if (p == end) return false;
    t.begin = p;
    while (p < end && !is_separator(*p)) ++p;
    t.end = p;
    return true;
}

// Bit i set when byte p[i] is part of a value (neither blank nor tab), for
// the first 64 bytes of [p, end); bits beyond end are clear.
uint64_t value_mask(const char* p, const char* end);

// Number of values in [begin, end).
int64_t count_values(const char* begin, const char* end);

// Skips up to n values from p, which is at the start of the text or just
// behind a value. Returns where the next value can be taken with
// next_token; n is left holding how many could not be skipped.
const char* skip_values(const char* p, const char* end, int64_t& n);

// Packs the values of one data row, value j in bit (j mod 8) of
// out[(j / 8) * stride], with bit_of deciding each value (the one-character
// tokens "1" and others are decided without calling it). Returns false,
// having written no byte beyond the row's bytes_per_row, when the row does
// not hold exactly `values` values. With odd, the values other than 0 and
// 1 (is_bit_token) are noted there.
using bit_rule = bool (*)(const char* begin, const char* end);
bool pack_values(const char* begin, const char* end, int64_t values, uint8_t* out,
                 size_t stride, bit_rule bit_of, token_misses* odd = nullptr);

// Plain one-value-at-a-time forms of the above, the reference for tests of
// the block forms.
int64_t count_values_plain(const char* begin, const char* end);
bool pack_values_plain(const char* begin, const char* end, int64_t values, uint8_t* out,
                       size_t stride, bit_rule bit_of, token_misses* odd = nullptr);

}  // namespace snp::files
