// Prints one double with a parsed number format: the bytes snprintf prints
// for it, through std::to_chars where that gives the same bytes (f F e E g G
// with the flags - + and space, in a locale whose decimal point is '.'), and
// through snprintf with a conversion rebuilt from the parsed fields
// otherwise.
#pragma once

#include <cstddef>

#include "files/number_format.h"

struct value_printer {
    number_format format;
    char conversion[24];  // e.g. "%-+12.6e": the conversion alone, never outside text
    bool exact_fast;      // the to_chars path applies
    size_t max_bytes;     // most bytes one value prints, literal text included
};

value_printer make_value_printer(const number_format& format);

// Writes the value's text at out, which must have room for p.max_bytes + 1
// bytes; returns the number of bytes written (no terminator counted).
size_t print_value(const value_printer& p, double v, char* out);

// The same bytes, always through snprintf: the reference the fast path is
// held to.
size_t print_value_snprintf(const value_printer& p, double v, char* out);
