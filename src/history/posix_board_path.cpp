/*
 * Asks getcwd for the working directory, doubling the buffer from 4096 bytes while ERANGE says the
 * path did not fit.
 */
#include "history/posix_board_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quotaman {

std::string boardDirectoryPath() {
  std::vector<char> path(4096);
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE || path.size() > (1U << 20)) {
      return ".";
    }
    path.resize(path.size() * 2);
  }
  return path.data();
}

}  // namespace quotaman
