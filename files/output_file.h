// The file a writer module fills. Opening never waits: a FIFO without a
// reader is refused instead of blocking the host. Should the call end before
// the file is complete, a regular file is emptied and removed, so that no
// file holding only the first rows of a matrix is left to be read back as a
// smaller, valid table. Devices (/dev/null, /dev/full) are written as
// usual and never removed.
#pragma once

#include <cstdio>
#include <string>

namespace text_file {

struct output_file {
    std::FILE* file = nullptr;
    std::string path;
    bool regular = false;

    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file() { discard(); }

    // Closes the file and keeps it; false when the close reported an error
    // (a buffered write that failed), in which case the file is discarded.
    bool commit();
    // Closes the file and, if regular, empties and removes it.
    void discard();
};

// Creates or empties the file for writing (as fopen's "w"); false when it
// cannot be opened.
bool open_for_writing(const char* path, output_file& out);

}  // namespace text_file
