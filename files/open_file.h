// Opening a named file without ever waiting: a FIFO without a peer would
// otherwise block the host in open() itself. The name is taken as Octave's
// file functions take it (files/path_expand.h).
#pragma once

#include <string>

namespace snp::files {

struct opened_file {
    int fd = -1;
    bool regular = false;  // a regular file (not a FIFO, device, folder)
    std::string path;      // the name as opened, "~" expanded
};

enum class open_mode { read, write };

// Opens with O_NONBLOCK, then restores blocking reads and writes before the
// caller touches the file. Writing opens an existing file without emptying
// it. False, with nothing left open, when it cannot be opened.
bool open_without_waiting(const char* name, open_mode mode, opened_file& out);

// The same for a name taken as it is ("~" not expanded).
bool open_path_without_waiting(const std::string& path, open_mode mode, opened_file& out);

}  // namespace snp::files
