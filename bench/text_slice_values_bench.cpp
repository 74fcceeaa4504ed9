// The conversion kernel of text_slice on lines as text matrix files hold
// them (%.6g, %.17g and integers, one blank apart), against the two plain
// ways to walk such a line in C++ in the same run: strtod from one value to
// the next (through its end pointer), and std::from_chars after skipping the
// blanks. All three must give the same doubles to the bit. Prints MB/s of
// text and the ratio peer time / ours (higher is better for us).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/best_seconds.h"
#include "files/value_parse.h"

namespace {


// One line of `values` numbers in the given format, of the sizes the Octave
// benchmark writes (randn times 10^k, k in -4 .. 4).
std::string make_line(const char* format, int values, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    std::string line;
    char buf[64];
    for (int j = 0; j < values; ++j) {
        double v = normal(rng) * std::pow(10.0, static_cast<int>(rng() % 9) - 4);
        if (std::strcmp(format, "%d") == 0)
            std::snprintf(buf, sizeof buf, format, static_cast<int>(rng() % 20001) - 10000);
        else
            std::snprintf(buf, sizeof buf, format, v);
        if (j) line += ' ';
        line += buf;
    }
    return line;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

int main() {
    std::mt19937_64 rng(6);
    const int kValues = 20000, kLines = 20;
    const snp::files::value_mode mode = snp::files::current_value_mode();
    std::printf("%-8s %14s %14s %14s %12s %12s %s\n", "format", "ours [MB/s]", "strtod [MB/s]",
                "from_chars", "vs strtod", "vs fchars", "same bits");
    for (const char* format : {"%.6g", "%.17g", "%d", "%.21g"}) {
        std::vector<std::string> lines;
        size_t bytes = 0;
        for (int i = 0; i < kLines; ++i) {
            lines.push_back(make_line(format, kValues, rng));
            bytes += lines.back().size() + 1;
        }
        std::vector<double> ours(size_t(kLines) * kValues), by_strtod(ours.size()),
            by_from_chars(ours.size());
        double t_ours = best_seconds([&] {
            for (int i = 0; i < kLines; ++i) {
                const char* p = lines[i].data();
                if (!snp::files::read_values(mode, p, p + lines[i].size(), kValues,
                                            ours.data() + size_t(i) * kValues, 1))
                    std::abort();
            }
        });
        double t_strtod = best_seconds([&] {
            for (int i = 0; i < kLines; ++i) {
                const char* p = lines[i].c_str();
                double* out = by_strtod.data() + size_t(i) * kValues;
                for (int j = 0; j < kValues; ++j) {
                    char* next;
                    out[j] = std::strtod(p, &next);
                    p = next;
                }
            }
        });
        double t_from_chars = best_seconds([&] {
            for (int i = 0; i < kLines; ++i) {
                const char* p = lines[i].data();
                const char* end = p + lines[i].size();
                double* out = by_from_chars.data() + size_t(i) * kValues;
                for (int j = 0; j < kValues; ++j) {
                    while (p < end && *p == ' ') ++p;
                    p = std::from_chars(p, end, out[j]).ptr;
                }
            }
        });
        bool same = same_bits(ours, by_strtod) && same_bits(ours, by_from_chars);
        std::printf("%-8s %14.1f %14.1f %14.1f %11.2fx %11.2fx %s\n", format, bytes / t_ours / 1e6,
                    bytes / t_strtod / 1e6, bytes / t_from_chars / 1e6, t_strtod / t_ours,
                    t_from_chars / t_ours, same ? "yes" : "NO");
    }
    return 0;
}
