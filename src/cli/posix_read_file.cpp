#include "cli/posix_read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quotaman {

CommandLine::FileText readSettingsFile(const std::string& path) {
  // Not blocking at the open: a FIFO with no writer would wait there.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return {{}, std::strerror(errno)};
  }
  CommandLine::FileText result;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    result.failure = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    result.failure = "not a regular file";
  } else if (static_cast<unsigned long long>(status.st_size) > mostSettingsFileBytes) {
    result.failure = "larger than 1 MiB";
  }
  char buffer[16384];
  while (result.failure.empty()) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      result.failure = std::strerror(errno);
    } else if (got == 0) {
      break;
    } else if (result.text.size() + static_cast<std::size_t>(got) > mostSettingsFileBytes) {
      result.failure = "larger than 1 MiB";
    } else {
      result.text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  if (!result.failure.empty()) {
    result.text.clear();
  }
  return result;
}

}  // namespace quotaman
