#include "files/output_file.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/failure.h"
#include "files/open_file.h"

namespace snp::files {

void raise_write_error(int e) {
    switch (e) {
        case EPIPE: raise(failure::pipe_closed);
        case ENOSPC:
#if defined(EDQUOT)
        case EDQUOT:
#endif
            raise(failure::disk_full);
        case EFBIG: raise(failure::file_too_large);
        case EIO: raise(failure::write_io_error);
        default: raise(failure::write_failed);
    }
}

output_file::output_file(const char* path) {
    opened_file f;
    if (!open_without_waiting(path, open_mode::write, f)) raise(failure::cannot_open, errno);
    // Only now is an existing file emptied; should that fail, it is as it was.
    if (f.regular && !f.created && ::ftruncate(f.fd, 0) != 0) {
        const int e = errno;
        ::close(f.fd);
        raise(failure::cannot_open, e);
    }
    fd_ = f.fd;
    regular_ = f.regular;
    path_ = std::move(f.path);
}

void output_file::commit() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) == 0) return;
    const int e = errno;
    if (regular_) ::unlink(path_.c_str());
    raise_write_error(e);
}

void output_file::discard() {
    if (fd_ < 0) return;
    // Emptied through the open file first: if the name is a link, or was
    // replaced meanwhile, the file written is still emptied, and only a
    // name that still leads to it is removed.
    struct stat opened, named;
    bool same = false;
    if (regular_) {
        same = ::fstat(fd_, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
               S_ISREG(named.st_mode) && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino;
        const int emptied = ::ftruncate(fd_, 0);
        (void)emptied;  // nothing more to do if it fails; the name still goes
    }
    ::close(fd_);
    fd_ = -1;
    if (same) ::unlink(path_.c_str());
}

namespace {

// SIGPIPE blocked in this thread (a write raises it in the writing thread)
// for the length of one write; one raised meanwhile is taken back unless it
// was already pending before.
class pipe_signal_held {
public:
    pipe_signal_held() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        sigemptyset(&pending);
        was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~pipe_signal_held() {
        if (raised_ && !was_pending_) {
            const struct timespec none = {0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    void raised() { raised_ = true; }
    pipe_signal_held(const pipe_signal_held&) = delete;
    pipe_signal_held& operator=(const pipe_signal_held&) = delete;

private:
    sigset_t pipe_, old_;
    bool was_pending_ = false;
    bool raised_ = false;
};

}  // namespace

void write_all(int fd, const char* bytes, size_t n) {
    int error = 0;
    {
        pipe_signal_held held;
        while (n > 0) {
            const ssize_t w = ::write(fd, bytes, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                error = errno;
                if (error == EPIPE) held.raised();
                break;
            }
            if (w == 0) {
                error = EIO;
                break;
            }
            bytes += w;
            n -= static_cast<size_t>(w);
        }
    }
    if (error) raise_write_error(error);
}

}  // namespace snp::files
