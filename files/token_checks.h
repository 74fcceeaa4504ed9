// Tokens whose written reading may mislead: a value with no number in front
// reads as 0 (text_slice), and a value other than 0 and 1 still packs as a
// bit (text_to_bits). The readers keep those readings and note the tokens,
// so that the call can say how many there were and where the first was.
#pragma once

#include <cstdint>
#include <string>

namespace snp::files {

// How many tokens were noted, and the 1-based line and value number of the
// first.
struct token_notes {
    int64_t count = 0;
    int64_t line = 0;
    int64_t column = 0;

    void note(int64_t line_number, int64_t column_number, int64_t n = 1) {
        if (n <= 0) return;
        if (count == 0) {
            line = line_number;
            column = column_number;
        }
        count += n;
    }
};

// Tokens noted within one run of values: how many, and the position of the
// first among the values of the run.
struct token_misses {
    int64_t count = 0;
    int64_t first = -1;

    void note(int64_t at) {
        if (count++ == 0) first = at;
    }
};

// strtod reads a number from the front of [begin, end): after C white
// space and an optional sign, a digit, or a point and a digit, or the
// words inf/nan. False exactly where strtod would consume nothing.
bool number_in_front(const char* begin, const char* end);

// The token reads, under strtol in base 10, as the integer 0 or 1 with
// nothing behind the digits but white space (a carriage return).
bool is_bit_token(const char* begin, const char* end);

// The warning texts of the two readers for what was noted.
std::string not_number_warning(const token_notes& n);
std::string not_bit_warning(const token_notes& n);

}  // namespace snp::files
