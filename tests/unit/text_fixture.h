// Temporary files for the text reader tests: a private folder per test,
// removed with everything in it when the fixture goes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace text_fixture {

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("SNP_TEST_TMP");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/text_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = buf.data();
    }
    ~TempDir() {
        for (const std::string& f : files_) std::remove(f.c_str());
        for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) rmdir(it->c_str());
        rmdir(dir_.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // A file holding exactly these bytes.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = path_of(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write " + path);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    // The bytes, then a hole of `hole` zero bytes (sparse: costs no disk).
    std::string write_with_hole(const std::string& name, const std::string& bytes, long long hole) {
        std::string path = write(name, bytes);
        if (truncate(path.c_str(), static_cast<off_t>(bytes.size() + hole)) != 0)
            throw std::runtime_error("truncate failed");
        return path;
    }
    std::string folder(const std::string& name) {
        std::string path = dir_ + "/" + name;
        mkdir(path.c_str(), 0700);
        dirs_.push_back(path);
        return path;
    }
    std::string missing(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string path_of(const std::string& name) {
        std::string path = dir_ + "/" + name;
        files_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> files_;
    std::vector<std::string> dirs_;
};

}  // namespace text_fixture
