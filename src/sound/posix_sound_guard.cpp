#include "sound/posix_sound_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace quotaman {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The device number of the controlling terminal, when there is one: /dev/tty
// is a device of its own, and TIOCGDEV tells which terminal it stands for.
bool controllingTerminal(dev_t& device) {
  const int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  unsigned int number = 0;
  const bool known = ::ioctl(fd, TIOCGDEV, &number) == 0;
  ::close(fd);
  device = static_cast<dev_t>(number);
  return known;
}

// A terminal of the run, or a file its standard streams are.
bool isStreamOfTheRun(const struct stat& info) {
  if (S_ISCHR(info.st_mode)) {
    if (major(info.st_rdev) == 5 && minor(info.st_rdev) == 0) {
      return true;  // /dev/tty: the controlling terminal itself
    }
    dev_t terminal = 0;
    if (controllingTerminal(terminal) && terminal == info.st_rdev) {
      return true;
    }
  }
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(fd, &stream) != 0) {
      continue;
    }
    if (S_ISCHR(info.st_mode) && S_ISCHR(stream.st_mode) && isatty(fd) == 1 &&
        stream.st_rdev == info.st_rdev) {
      return true;
    }
    if (S_ISREG(info.st_mode) && sameFile(stream, info)) {
      return true;
    }
  }
  return false;
}

// The directory part of a path and the name in it.
std::pair<std::string, std::string_view> splitPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return {".", std::string_view(path)};
  }
  return {slash == 0 ? "/" : path.substr(0, slash), std::string_view(path).substr(slash + 1)};
}

// Whether `path` (its status `info` when it is there) is the report's file
// `report`: the same file, or the same name in the same directory.
bool isReportFile(const std::string& path, const struct stat* info, const std::string& report) {
  struct stat reportInfo {};
  if (info != nullptr && ::stat(report.c_str(), &reportInfo) == 0 && sameFile(*info, reportInfo)) {
    return true;
  }
  const auto [directory, name] = splitPath(path);
  const auto [reportDirectory, reportName] = splitPath(report);
  struct stat a {};
  struct stat b {};
  return sameNameIgnoringCase(name, reportName) && ::stat(directory.c_str(), &a) == 0 &&
         ::stat(reportDirectory.c_str(), &b) == 0 && sameFile(a, b);
}

}  // namespace

bool leavesDescriptorsToSpare(long limit, long inUse, int stillNeeded) {
  return limit - inUse >= long{stillNeeded} + soundDescriptors;
}

long descriptorsInUse(long limit) {
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(dir);
    long count = 0;
    while (const dirent* entry = ::readdir(dir)) {
      char* end = nullptr;
      const long fd = std::strtol(entry->d_name, &end, 10);
      if (end != entry->d_name && *end == '\0' && fd != own && fd < limit) {
        ++count;
      }
    }
    ::closedir(dir);
    return count;
  }
  // Without /proc: each number asked in turn, as far as it matters.
  long count = 0;
  const long last = std::min(limit, 65536L);
  for (int fd = 0; fd < last; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      ++count;
    }
  }
  return count;
}

bool soundHasDescriptorsToSpare(int stillNeeded) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return false;
  }
  if (limit.rlim_cur == RLIM_INFINITY) {
    return true;
  }
  const long cap =
      limit.rlim_cur > static_cast<rlim_t>(1L << 30) ? 1L << 30 : static_cast<long>(limit.rlim_cur);
  return leavesDescriptorsToSpare(cap, descriptorsInUse(cap), stillNeeded);
}

bool isRunFile(const std::string& path, const RunFiles& files) {
  if (path.empty()) {
    return false;
  }
  const auto [directory, name] = splitPath(path);
  struct stat info {};
  const bool there = ::stat(path.c_str(), &info) == 0;
  if (there && isStreamOfTheRun(info)) {
    return true;
  }
  struct stat link {};
  if (!there && ::lstat(path.c_str(), &link) == 0) {
    return true;  // a link that leads nowhere now could lead to USERS once it is made
  }
  if (std::any_of(files.reportFiles.begin(), files.reportFiles.end(),
                  [&](const std::string& report) {
                    return isReportFile(path, there ? &info : nullptr, report);
                  })) {
    return true;
  }
  return boardFileAt(directory, name, there ? &info : nullptr, files.board) != BoardFile::None;
}

}  // namespace quotaman
