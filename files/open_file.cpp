#include "files/open_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/path_expand.h"

namespace snp::files {

bool open_without_waiting(const char* name, open_mode mode, opened_file& out) {
    out = opened_file{};
    out.path = expand_home(name);
    const char* path = out.path.c_str();
    int fd = -1;
    if (mode == open_mode::read) {
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } else {
        // Create only what is missing, so that a failure after this point
        // can take back exactly what this call made.
        const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
        fd = ::open(path, flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) out.created = true;
        else if (errno == EEXIST) fd = ::open(path, flags);
    }
    if (fd < 0) return false;
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        if (out.created) ::unlink(path);
        return false;
    }
    out.fd = fd;
    out.regular = S_ISREG(st.st_mode);
    return true;
}

}  // namespace snp::files
