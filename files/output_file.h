// The file a writer module fills. Opening never waits: a FIFO without a
// reader is refused instead of blocking the host.
//
// A regular file (the target of a symbolic link, for a link) is replaced as
// a whole: the rows go to a new file in the target's folder, which takes
// the target's place by rename only once every byte is written and flushed
// to the disk, with the target's mode (and, where allowed, owner). Until
// then the old file is untouched, so a call that fails or is interrupted
// leaves it exactly as it was, and no new file behind. Other names of a
// hard-linked target keep the old content. A missing file, or the missing
// target of a dangling link, is created the same way.
//
// Written in place: FIFOs and devices (/dev/null, /dev/full), and a
// writable file in a folder where no new file can be made (then, as
// before, a call that fails empties and removes it).
#pragma once

#include <cstddef>
#include <string>

namespace snp::files {

class output_file {
public:
    // Opens as described; raises cannot_open.
    explicit output_file(const char* path);
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file() { discard(); }

    int fd() const { return fd_; }
    // Flushes, closes and puts the file in place; raises as write_all does
    // when one of them fails, the new file then discarded.
    void commit();
    // Gives up: a new file is removed; a regular file written in place is
    // emptied and removed.
    void discard();

private:
    int fd_ = -1;
    bool replacing_ = false;  // writing a new file that takes target_'s place
    bool regular_ = false;
    std::string path_;    // the file written: the new file, or the one in place
    std::string target_;  // the name the new file takes
};

// Writes all n bytes, with SIGPIPE held back so that a reader that closed
// its pipe ends the call with an error instead of the host. Raises
// pipe_closed (EPIPE), disk_full (ENOSPC, EDQUOT), file_too_large (EFBIG),
// write_io_error (EIO) or write_failed.
void write_all(int fd, const char* bytes, size_t n);

// The code for a write that failed with errno e.
[[noreturn]] void raise_write_error(int e);

// The name that path finally leads to through symbolic links (which need
// not exist); false for a loop or a link that cannot be read.
bool final_target(const std::string& path, std::string& target);

}  // namespace snp::files
