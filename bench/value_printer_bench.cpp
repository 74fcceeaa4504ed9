// The printing kernel of text_dump on the values the Octave benchmark writes
// (randn times 10^k, k in -4 .. 4), against snprintf of the same format in
// the same run. Both must give the same bytes. Prints MB/s of text and the
// ratio snprintf time / ours (higher is better for us). The long formats
// (%.17g, %.20e, %.25f) reach the printf fallback of the digit paths.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/best_seconds.h"
#include "files/number_format.h"
#include "files/value_printer.h"

int main() {
    std::mt19937_64 rng(7);
    std::normal_distribution<double> normal;
    const int kValues = 200000;
    std::vector<double> values(kValues);
    for (double& v : values) v = normal(rng) * std::pow(10.0, static_cast<int>(rng() % 9) - 4);
    std::printf("%-8s %14s %16s %12s %s\n", "format", "ours [MB/s]", "snprintf [MB/s]",
                "vs snprintf", "same bytes");
    for (const char* format : {"%.6g", "%g", "%.17g", "%.3f", "%.20e", "%.25f"}) {
        const snp::files::value_printer p =
            snp::files::make_value_printer(snp::files::parse_number_format(format));
        std::string ours(values.size() * (p.max_bytes + 1), '\0');
        std::string peer(ours.size(), '\0');
        size_t ours_len = 0, peer_len = 0;
        double t_ours = best_seconds([&] {
            char* o = &ours[0];
            for (double v : values) o += snp::files::print_value(p, v, o);
            ours_len = static_cast<size_t>(o - ours.data());
        });
        double t_peer = best_seconds([&] {
            char* o = &peer[0];
            for (double v : values) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
                o += std::snprintf(o, p.max_bytes + 1, format, v);
#pragma GCC diagnostic pop
            }
            peer_len = static_cast<size_t>(o - peer.data());
        });
        const bool same = ours_len == peer_len && std::memcmp(ours.data(), peer.data(), ours_len) == 0;
        std::printf("%-8s %14.1f %16.1f %11.2fx %s\n", format, ours_len / t_ours / 1e6,
                    peer_len / t_peer / 1e6, t_peer / t_ours, same ? "yes" : "NO");
    }
    return 0;
}
