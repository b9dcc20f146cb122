// The board's directory as the history names it: the working directory
// (after -C) from the root, so that runs of one board started from anywhere
// name it alike. Adapter: getcwd(3).
#pragma once

#include <string>

namespace quotaman {

// The working directory's absolute path, or "." should it have none that
// can be read (it was removed, or lies beyond what may be searched).
std::string boardDirectoryPath();

}  // namespace quotaman
