// Test main: glibc's per-thread cache keeps freed blocks counted as in use,
// which would make the stand-in host's heap count see leaks that are not
// there. Re-run once with the cache off, then hand over to GoogleTest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (!tunables || !std::strstr(tunables, "glibc.malloc.tcache_count=0")) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
        execv("/proc/self/exe", argv);
        // exec failed: run anyway; heap counts may then be noisy.
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
