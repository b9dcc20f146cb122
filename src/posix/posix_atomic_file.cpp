#include "posix/posix_atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "posix/posix_ending_signals.h"
#include "posix/posix_write_all.h"

namespace quotaman {

std::optional<std::string> fileTargetOf(const std::string& path, FileTarget& target) {
  if (path.empty()) {
    return "is no file name";
  }
  struct stat link {};
  std::string resolved = path;
  if (::lstat(path.c_str(), &link) == 0) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      return "is a link to nowhere: " + std::string(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
      return S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
    }
    if (S_ISLNK(link.st_mode)) {
      std::vector<char> real(PATH_MAX + 1);
      if (::realpath(path.c_str(), real.data()) == nullptr) {
        return std::string(std::strerror(errno));
      }
      resolved = real.data();
    }
    target.existing = info;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return std::string(std::strerror(errno));
  }
  const std::size_t slash = resolved.find_last_of('/');
  target.path = resolved;
  target.directory = slash == std::string::npos ? "."
                     : slash == 0               ? "/"
                                                : resolved.substr(0, slash);
  target.name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  if (target.name.empty() || target.name == "." || target.name == "..") {
    return "is a directory";
  }
  return std::nullopt;
}

mode_t newFileMode() {
  // The umask can only be read by setting it; it is put back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

namespace {

// The path of ".NAME.XXXXXX" in the target's directory: six random letters and
// digits after a dot name, which a board's listing of its files skips; NAME
// cut short where the name would be longer than the directory's longest,
// or the path than the longest path.
std::string temporaryPath(const FileTarget& target) {
  constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t added = 8;  // the two dots and the six letters
  long longest = ::pathconf(target.directory.c_str(), _PC_NAME_MAX);
  if (longest <= 0) {
    longest = NAME_MAX;
  }
  std::string temporary = target.directory;
  if (!temporary.ends_with('/')) {
    temporary += '/';
  }
  const std::size_t pathRoom =
      temporary.size() < PATH_MAX - 1 ? PATH_MAX - 1 - temporary.size() : 0;
  const std::size_t room = std::min(static_cast<std::size_t>(longest), pathRoom);
  temporary += '.';
  temporary += target.name.substr(0, room > added ? room - added : 0);
  temporary += '.';
  std::array<unsigned char, 6> random{};
  if (::getrandom(random.data(), random.size(), GRND_NONBLOCK) !=
      static_cast<ssize_t>(random.size())) {
    // No random bytes yet (early at boot): the process and a count, which
    // the exclusive creation makes safe all the same.
    static unsigned counter = 0;
    unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761U + ++counter * 40503U;
    for (unsigned char& byte : random) {
      byte = static_cast<unsigned char>(seed);
      seed = seed * 1103515245U + 12345U;
    }
  }
  for (const unsigned char byte : random) {
    temporary += letters[byte % letters.size()];
  }
  return temporary;
}

constexpr int nameAttempts = 100;

// The file's rights (the old file's, or 0666 less the umask), its owner
// where it may, every byte, on disk: 0, or the error number.
int fill(int fd, const FileTarget& target, const FilePieces& bytes) {
  const mode_t mode = target.existing ? (target.existing->st_mode & 07777) : newFileMode();
  if (::fchmod(fd, mode) != 0) {
    return errno;
  }
  if (target.existing) {
    // Root writing a board user's bulletin keeps it the board's; anyone
    // else cannot give a file away, and the file is then theirs.
    if (::fchown(fd, target.existing->st_uid, target.existing->st_gid) != 0) {
      // Kept as it is: the writer's own.
    }
  }
  errno = 0;
  if (!bytes([fd](std::string_view piece) { return writeAll(fd, piece); })) {
    return errno != 0 ? errno : EIO;
  }
  if (::fsync(fd) != 0) {
    return errno;
  }
  return 0;
}

// The file written without a name in the target's directory (O_TMPFILE), which
// nothing can leave behind, not even SIGKILL: the kernel drops it with its
// last descriptor. It gets a name only for the moment of the rename, with
// the ending signals held back. ENOTSUP when the file system or the system
// cannot do it (no O_TMPFILE, no /proc to link it by): then no byte was
// written where anyone sees it.
int writeUnnamed(const FileTarget& target, const FilePieces& bytes) {
  const int fd = ::open(target.directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    return errno == EOPNOTSUPP || errno == EISDIR ? ENOTSUP : errno;
  }
  int error = fill(fd, target, bytes);
  if (error == 0) {
    const EndingSignalsHeld held;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::string temporary;
    error = EEXIST;
    for (int attempt = 0; attempt < nameAttempts && error == EEXIST; ++attempt) {
      temporary = temporaryPath(target);
      error = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0
                  ? 0
                  : errno;
      if (error == ENOENT && ::linkat(fd, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH) == 0) {
        error = 0;  // no /proc, but the right to link a descriptor (root)
      }
    }
    if (error == 0 && ::rename(temporary.c_str(), target.path.c_str()) != 0) {
      error = errno;
      ::unlink(temporary.c_str());
    } else if (error == ENOENT || error == EPERM || error == EXDEV) {
      error = ENOTSUP;
    }
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  return error;
}

// The file written under its temporary name from the start, with the
// ending signals held back until it is renamed into place or removed.
int writeNamed(const FileTarget& target, const FilePieces& bytes) {
  const EndingSignalsHeld held;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < nameAttempts && fd < 0; ++attempt) {
    temporary = temporaryPath(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
      return errno;
    }
  }
  if (fd < 0) {
    return EEXIST;
  }
  int error = fill(fd, target, bytes);
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temporary.c_str(), target.path.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
  }
  return error;
}

}  // namespace

int replaceFile(const FileTarget& target, const FilePieces& bytes, TemporaryFile temporary) {
  // One descriptor at a time, the file's own, as the run's count of them
  // has it.
  int error = ENOTSUP;
  if (temporary == TemporaryFile::Unnamed) {
    error = writeUnnamed(target, bytes);
  }
  if (error == ENOTSUP) {
    error = writeNamed(target, bytes);
  }
  return error;
}

}  // namespace quotaman
