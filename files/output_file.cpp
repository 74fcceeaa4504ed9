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
#include "files/path_expand.h"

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

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A new file beside target, named after it; false (errno kept) when the
// folder takes none.
bool create_beside(const std::string& target, std::string& made, int& fd) {
    const size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.size() > 200) base.resize(200);  // room for the suffix within a name's limit
    const std::string stem = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                             "." + base + ".tmp";
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(::getpid()) << 32);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::string name = stem;
        unsigned long long bits = seed >> 16;
        for (int k = 0; k < 6; ++k, bits /= 36) name += kLetters[bits % 36];
        // The mode a file created by fopen gets (the umask applies).
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            made = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

bool final_target(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), &link[0], link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size()) return false;
        link.resize(static_cast<size_t>(n));
        target = !link.empty() && link[0] == '/' ? link : folder_of(target) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

namespace {

// A descriptor closed (and a file made by this call removed) unless kept.
struct open_guard {
    int fd = -1;
    std::string made;
    ~open_guard() {
        if (fd >= 0) ::close(fd);
        if (!made.empty()) ::unlink(made.c_str());
    }
    int keep() {
        made.clear();
        const int f = fd;
        fd = -1;
        return f;
    }
};

}  // namespace

output_file::output_file(const char* path) {
    std::string target;
    if (!final_target(expand_home(path), target)) raise(failure::cannot_open, errno);
    // A name must end in a file's name.
    if (target.empty()) raise(failure::cannot_open, ENOENT);
    if (target.back() == '/') raise(failure::cannot_open, EISDIR);
    open_guard made;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        // Nothing there (a new name, or a dangling link's target): made
        // beside it, as fopen would make it.
        if (errno != ENOENT || !create_beside(target, made.made, made.fd))
            raise(failure::cannot_open, errno);
        path_ = made.made;
        target_ = std::move(target);
        replacing_ = regular_ = true;
        fd_ = made.keep();
        return;
    }
    // Opened first, so that only a file this process may write is replaced.
    opened_file f;
    if (!open_path_without_waiting(target, open_mode::write, f)) raise(failure::cannot_open, errno);
    open_guard old;
    old.fd = f.fd;
    if (!f.regular) {
        // A FIFO or a device is written as it is.
        path_ = std::move(f.path);
        fd_ = old.keep();
        return;
    }
    if (::fstat(old.fd, &st) != 0) raise(failure::cannot_open, errno);
    if (create_beside(target, made.made, made.fd)) {
        // The old file's owner (only root may give a file away; a failure
        // leaves this process's) and mode.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            const int owned = ::fchown(made.fd, st.st_uid, st.st_gid);
            (void)owned;
        }
        if (::fchmod(made.fd, st.st_mode & 07777) != 0) raise(failure::cannot_open, errno);
        path_ = made.made;
        target_ = std::move(target);
        replacing_ = regular_ = true;
        fd_ = made.keep();
        return;
    }
    const int e = errno;
    if (e != EACCES && e != EPERM && e != EROFS) raise(failure::cannot_open, e);
    // A writable file in a folder that takes no new file: in place. Only now
    // is it emptied; should that fail, it is as it was.
    if (::ftruncate(old.fd, 0) != 0) raise(failure::cannot_open, errno);
    path_ = std::move(f.path);
    regular_ = true;
    fd_ = old.keep();
}

void output_file::commit() {
    if (fd_ < 0) return;
    if (replacing_) {
        // On the disk before it takes the old file's place.
        if (::fsync(fd_) != 0 && errno != EINVAL) {
            const int e = errno;
            discard();
            raise_write_error(e);
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 || ::rename(path_.c_str(), target_.c_str()) != 0) {
            const int e = errno;
            ::unlink(path_.c_str());
            raise_write_error(e);
        }
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) == 0) return;
    const int e = errno;
    if (regular_) ::unlink(path_.c_str());
    raise_write_error(e);
}

void output_file::discard() {
    if (fd_ < 0) return;
    if (replacing_) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
        return;
    }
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
