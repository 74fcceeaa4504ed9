#include "files/path_expand.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <pwd.h>
#include <unistd.h>
#define SNP_FILES_PASSWD 1
#endif

namespace snp::files {

namespace {

// The home folder of a user from the password database; empty when unknown.
std::string home_of(const std::string& user) {
#if defined(SNP_FILES_PASSWD)
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : size_t{16384});
    struct passwd entry;
    struct passwd* found = nullptr;
    for (;;) {
        int rc = user.empty() ? ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)
                              : ::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < (size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        break;
    }
    if (found && found->pw_dir) return found->pw_dir;
#else
    (void)user;
#endif
    return std::string();
}

}  // namespace

std::string expand_home(const char* path) {
    if (path[0] != '~') return path;
    const char* slash = std::strchr(path, '/');
    const size_t name_len = slash ? static_cast<size_t>(slash - path) - 1 : std::strlen(path) - 1;
    const std::string user(path + 1, name_len);
    std::string home;
    if (user.empty()) {
        const char* env = std::getenv("HOME");
        home = env && *env ? env : home_of(user);
    } else {
        home = home_of(user);
    }
    if (home.empty()) return path;
    return home + (slash ? slash : "");
}

}  // namespace snp::files
