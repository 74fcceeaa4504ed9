// The file a writer module fills. Opening never waits: a FIFO without a
// reader is refused instead of blocking the host. An existing file is
// emptied only once it is open and known to be writable, so a call that
// cannot open it leaves it as it was. Should the call end before the file
// is complete, a regular file is emptied and removed, so that no file
// holding only the first rows of a matrix is left to be read back as a
// smaller, valid table. Devices (/dev/null, /dev/full) are written as usual
// and never removed.
#pragma once

#include <cstddef>
#include <string>

namespace snp::files {

class output_file {
public:
    // Creates or empties the file (as fopen's "w"); raises cannot_open.
    explicit output_file(const char* path);
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file() { discard(); }

    int fd() const { return fd_; }
    // Closes the file and keeps it; raises as write_all does when the close
    // reports an error, the file then discarded.
    void commit();
    // Closes the file and, if regular, empties and removes it.
    void discard();

private:
    int fd_ = -1;
    bool regular_ = false;
    std::string path_;
};

// Writes all n bytes, with SIGPIPE held back so that a reader that closed
// its pipe ends the call with an error instead of the host. Raises
// pipe_closed (EPIPE), disk_full (ENOSPC, EDQUOT), file_too_large (EFBIG),
// write_io_error (EIO) or write_failed.
void write_all(int fd, const char* bytes, size_t n);

// The code for a write that failed with errno e.
[[noreturn]] void raise_write_error(int e);

}  // namespace snp::files
