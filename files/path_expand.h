// File names as Octave's own file functions take them: a leading "~" is the
// home folder (HOME), "~user" that user's home folder. Anything else, and a
// "~user" with no such user, is left as it is.
#pragma once

#include <string>

namespace snp::files {

std::string expand_home(const char* path);

}  // namespace snp::files
