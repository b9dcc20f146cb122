#include "records/posix_users_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace quotaman {

namespace {

// The file is opened for reading and writing, as the board's own tools open
// it, so that a USERS the sysop cannot change (a read-only file) is refused
// before anything is reported from it. Nothing is ever written through it.
constexpr int openFlags = O_RDWR | O_CLOEXEC | O_NOCTTY;

// A created USERS gets the usual rights of a new data file; the umask of
// the sysop's session takes off what it takes off.
constexpr mode_t createdFileMode = 0666;

[[noreturn]] void throwFileError(int errnoValue, const std::string& operation,
                                 const std::string& path) {
  throw RunError(usersFileErrorNumber(errnoValue),
                 operation + " " + path + ": " + std::strerror(errnoValue));
}

// ASCII only: the name is plain letters and no locale may change that.
unsigned char foldCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool sameNameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (foldCase(*a) != foldCase(*b)) {
      return false;
    }
  }
  return *a == '\0' && *b == '\0';
}

// The names in `directory` that differ from USERS only in case, in byte
// order so that the choice among several is the same at every run. A
// directory that cannot be listed holds no variant that we could know of.
std::vector<std::string> caseVariants(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, PosixUsersFile::fileName) != 0 &&
        sameNameIgnoringCase(entry->d_name, PosixUsersFile::fileName)) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

ErrorNumber usersFileErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case EACCES:
    case EPERM:
      return ErrorNumber::fileAccessDenied;
    case EMFILE:
    case ENFILE:
      return ErrorNumber::noFreeFileHandle;
    case ENOENT:
    case ENOTDIR:
      return ErrorNumber::pathNotFound;
    case EROFS:
      return ErrorNumber::diskWriteProtected;
    case ENOMEDIUM:
      return ErrorNumber::diskNotReady;
    case EMEDIUMTYPE:
      return ErrorNumber::diskMediaFault;
    case EIO:
    case ENXIO:
    case ENODEV:
      return ErrorNumber::deviceIoError;  // a general failure or an unknown unit
    default:
      return ErrorNumber::otherFileRefusal;  // a sharing conflict, a USERS that is a directory...
  }
}

PosixUsersFile::PosixUsersFile(std::string directory) : directory_(std::move(directory)) {}

PosixUsersFile::~PosixUsersFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void PosixUsersFile::open() {
  const std::string exactPath = directory_ + "/" + fileName;
  int fd = ::open(exactPath.c_str(), openFlags);
  std::string path = exactPath;
  if (fd < 0 && errno == ENOENT) {
    // The board's files come from a system that ignores case in names; a
    // copy named "users" or "Users" is the same file to the sysop.
    const std::vector<std::string> variants = caseVariants(directory_);
    if (!variants.empty()) {
      path = directory_ + "/" + variants.front();
      fd = ::open(path.c_str(), openFlags);
    } else {
      // O_EXCL: never truncate, and never create a file through a dangling
      // link named USERS somewhere else on the disk.
      fd = ::open(exactPath.c_str(), openFlags | O_CREAT | O_EXCL, createdFileMode);
      if (fd < 0 && errno == EEXIST) {
        fd = ::open(exactPath.c_str(), openFlags);
      }
    }
  }
  if (fd < 0) {
    throwFileError(errno, "open", path);
  }
  if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = fd;
  openedPath_ = path;
}

std::size_t PosixUsersFile::read(long recordNumber, RecordBuffer buffer) {
  if (recordNumber < 1) {
    throw RunError(ErrorNumber::otherFileRefusal,
                   "USERS record number " + std::to_string(recordNumber));
  }
  // A record that would start beyond the largest file offset cannot be in
  // the file: it reads as missing, like any record past the end.
  constexpr auto recordLength = static_cast<off_t>(userRecordLength);
  if (recordNumber - 1 > (std::numeric_limits<off_t>::max() - recordLength) / recordLength) {
    return 0;
  }
  const off_t start = static_cast<off_t>(recordNumber - 1) * recordLength;
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n =
        ::pread(fd_, buffer.data() + got, buffer.size() - got, start + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throwFileError(errno, "read", openedPath_.empty() ? fileName : openedPath_);
    }
    if (n == 0) {
      break;  // the end of the file
    }
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void PosixUsersFile::close() {
  if (fd_ < 0) {
    return;
  }
  const int fd = fd_;
  fd_ = -1;
  // After EINTR the descriptor is gone all the same on this system, and
  // nothing was written that could be lost.
  if (::close(fd) != 0 && errno != EINTR) {
    throwFileError(errno, "close", openedPath_);
  }
}

}  // namespace quotaman
