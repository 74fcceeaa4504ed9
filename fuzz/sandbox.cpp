#include "fuzz/sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {
std::string g_dir;
std::string g_data;

void write_seed() {
    if (std::FILE* f = std::fopen(g_data.c_str(), "w")) {
        std::fputs("# comment\n1 0 1\t1\n0 0 1 1 \n1 1 1 0\n", f);
        std::fclose(f);
    }
}
}  // namespace

void sandbox_setup() {
    char tmpl[] = "/tmp/snp_fuzz_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    g_data = g_dir + "/data.txt";
    mkdir((g_dir + "/folder").c_str(), 0700);
    // Opened as usual, a FIFO without a writer (or reader) would block.
    mkfifo((g_dir + "/fifo").c_str(), 0600);
    write_seed();
    // Removed when the fuzzer exits normally.
    std::atexit([] {
        std::remove(g_data.c_str());
        std::remove((g_dir + "/out.txt").c_str());
        rmdir((g_dir + "/folder").c_str());
        std::remove((g_dir + "/fifo").c_str());
        rmdir(g_dir.c_str());
    });
}

void sandbox_refresh() { write_seed(); }

std::string sandbox_name(unsigned char pick) {
    switch (pick % 7) {
        case 0: return g_data;
        case 1: return g_dir + "/missing.txt";
        case 2: return g_dir + "/folder";
        case 3: return g_dir + "/out.txt";
        case 4: return "/dev/full";
        case 5: return g_dir + "/fifo";
        default: return "/dev/null";
    }
}

const std::string& sandbox_data_path() { return g_data; }

}  // namespace fuzz
