/*
 * Changes the process's working directory step by step and stops at the first failure, leaving it
 * wherever the last successful step led.
 */
#include "posix/posix_working_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/shell_quote.h"

namespace quotaman {

std::optional<std::string> enterDirectories(std::string_view program,
                                            std::span<const std::string> directories) {
  for (const std::string& directory : directories) {
    if (::chdir(directory.c_str()) != 0) {
      // Saved first, since building the message may change errno.
      const int error = errno;
      return std::string(program) + ": cannot change to directory " + shellQuoted(directory) +
             ": " + std::strerror(error) + "\n";
    }
  }
  return std::nullopt;
}

}  // namespace quotaman
