#include "files/token_checks.h"

#include <cstdio>

namespace snp::files {

namespace {

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_word(const char* p, const char* end, const char* word) {
    for (; *word; ++word, ++p)
        if (p == end || lower(*p) != *word) return false;
    return true;
}

std::string counted(const char* format_one, const char* format_many, const token_notes& n) {
    char text[200];
    if (n.count == 1)
        std::snprintf(text, sizeof text, format_one, static_cast<long long>(n.line),
                      static_cast<long long>(n.column));
    else
        std::snprintf(text, sizeof text, format_many, static_cast<long long>(n.count),
                      static_cast<long long>(n.line), static_cast<long long>(n.column));
    return text;
}

}  // namespace

bool number_in_front(const char* p, const char* end) {
    while (p < end && is_c_space(*p)) ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end) return false;
    if (is_digit(*p)) return true;
    if (*p == '.') return p + 1 < end && is_digit(p[1]);
    return starts_with_word(p, end, "inf") || starts_with_word(p, end, "nan");
}

bool is_bit_token(const char* p, const char* end) {
    while (p < end && is_c_space(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    while (p < end && *p == '0') ++p;
    if (p < end && *p == '1' && !negative) ++p;
    // At least one digit: "+" or "" read as nothing.
    if (p == digits) return false;
    while (p < end && is_c_space(*p)) ++p;
    return p == end;
}

std::string not_number_warning(const token_notes& n) {
    return counted("1 value is not a number and was read as 0 (line %lld, column %lld)",
                   "%lld values are not numbers and were read as 0 (the first at line %lld, "
                   "column %lld)",
                   n);
}

std::string not_bit_warning(const token_notes& n) {
    return counted("1 value is not 0 or 1 (line %lld, column %lld); it sets its bit only if "
                   "it reads as the integer 1",
                   "%lld values are not 0 or 1 (the first at line %lld, column %lld); each "
                   "sets its bit only if it reads as the integer 1",
                   n);
}

}  // namespace snp::files
