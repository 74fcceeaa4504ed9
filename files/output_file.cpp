#include "files/output_file.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define TEXT_FILE_POSIX 1
#endif

namespace text_file {

bool open_for_writing(const char* path, output_file& out) {
    out.discard();
    out.path = path;  // before the file exists: copying the name may fail
#if defined(TEXT_FILE_POSIX)
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
    // waiting for one; blocking writes are restored before anything is
    // written.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st;
    int flags = ::fcntl(fd, F_GETFL);
    std::FILE* f = nullptr;
    if (::fstat(fd, &st) == 0 && flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        return false;
    }
    out.regular = S_ISREG(st.st_mode);
#else
    std::FILE* f = std::fopen(path, "w");
    if (!f) return false;
    out.regular = true;
#endif
    out.file = f;
    return true;
}

bool output_file::commit() {
    if (!file) return true;
    if (std::fflush(file) != 0) {
        discard();
        return false;
    }
    std::FILE* f = file;
    file = nullptr;
    if (std::fclose(f) == 0) return true;
    if (regular) std::remove(path.c_str());
    return false;
}

void output_file::discard() {
    if (!file) return;
#if defined(TEXT_FILE_POSIX)
    // Emptied through the open file first: if the name is a link, or was
    // replaced meanwhile, the file written is still emptied, and only a
    // name that still leads to it is removed.
    struct stat opened, named;
    bool same = false;
    if (regular) {
        int fd = ::fileno(file);
        same = ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
               S_ISREG(named.st_mode) && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino;
        int emptied = ::ftruncate(fd, 0);
        (void)emptied;  // nothing more to do if it fails; the name still goes
    }
    std::fclose(file);
    file = nullptr;
    if (same) std::remove(path.c_str());
#else
    std::fclose(file);
    file = nullptr;
    if (regular) std::remove(path.c_str());
#endif
}

}  // namespace text_file
