// A private folder for the file modules under fuzzing: a data file, a path
// that does not exist, a directory, a FIFO, the output file, and devices.
#pragma once

#include <string>

namespace fuzz {

void sandbox_setup();
// Rewrites the data file to its seed content (a writer may have changed it).
void sandbox_refresh();
// One of the fixed names, chosen by the byte.
std::string sandbox_name(unsigned char pick);
// Path of the data file, for targets that write their own content.
const std::string& sandbox_data_path();

}  // namespace fuzz
