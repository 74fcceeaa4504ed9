#include "files/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/path_expand.h"

namespace snp::files {

bool open_without_waiting(const char* name, open_mode mode, opened_file& out) {
    return open_path_without_waiting(expand_home(name), mode, out);
}

bool open_path_without_waiting(const std::string& name, open_mode mode, opened_file& out) {
    out = opened_file{};
    out.path = name;
    const int access = mode == open_mode::read ? O_RDONLY : O_WRONLY;
    const int fd = ::open(out.path.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    out.fd = fd;
    out.regular = S_ISREG(st.st_mode);
    return true;
}

}  // namespace snp::files
