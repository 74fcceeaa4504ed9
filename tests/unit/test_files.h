// Scratch files of the file-writing tests, in the test tree's folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string temp_path(const std::string& prefix, const std::string& name) {
    const char* dir = std::getenv("SNP_TEST_TMP");
    return std::string(dir ? dir : "/tmp") + "/" + prefix + name;
}

inline std::string read_all(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}
