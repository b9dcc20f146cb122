#include "records/posix_users_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "posix/posix_board_files.h"

namespace quotaman {

namespace {

// The file is opened for reading and writing, as the board's own tools open
// it, so that a USERS the sysop cannot change (a read-only file) is refused
// before anything is reported from it. Nothing is ever written through it.
// Read-only access opens it for reading alone.
constexpr int readWriteFlags = O_RDWR | O_CLOEXEC | O_NOCTTY;
constexpr int readOnlyFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;

// A created USERS gets the usual rights of a new data file; the umask of
// the sysop's session takes off what it takes off.
constexpr mode_t createdFileMode = 0666;

// The file as the sysop knows it: "USERS" or "users" in the board's own
// directory, the whole path elsewhere.
std::string shownName(const std::string& path) {
  return path.starts_with("./") ? path.substr(2) : path;
}

// "USERS: Permission denied": the name and what the system said, for the
// line an unattended run leaves on standard error.
[[noreturn]] void throwFileError(int errnoValue, const std::string& path) {
  throw RunError(usersFileErrorNumber(errnoValue),
                 shownName(path) + ": " + std::strerror(errnoValue));
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The names in `directory` that differ from USERS only in case, in the order
// they are tried: regular files (or links to them) before anything else, a
// directory "USERs" must not hide a good file "users"; then byte order, so
// that the choice among several is the same at every run. A directory that
// cannot be listed is asked for the common variants by name; what it holds
// beyond them cannot be known, and the failure is kept to be told.
struct CaseVariants {
  std::vector<std::string> names;
  int listErrno = 0;  // the directory could not be listed
};

CaseVariants caseVariants(const std::string& directory, DirectoryLister lister) {
  struct Variant {
    bool regular;
    std::string name;
  };
  DirectoryListing listing = lister(directory);
  if (listing.errnoValue != 0) {
    listing.names.clear();
    for (const char* name : PosixUsersFile::unlistedVariants) {
      struct stat info {};
      if (::lstat((directory + "/" + name).c_str(), &info) == 0) {
        listing.names.emplace_back(name);
      }
    }
  }
  std::vector<Variant> variants;
  for (std::string& name : listing.names) {
    if (name != PosixUsersFile::fileName &&
        sameNameIgnoringCase(name.c_str(), PosixUsersFile::fileName)) {
      const bool regular = isRegularFile(directory + "/" + name);
      variants.push_back({regular, std::move(name)});
    }
  }
  std::sort(variants.begin(), variants.end(), [](const Variant& a, const Variant& b) {
    return a.regular != b.regular ? a.regular : a.name < b.name;
  });
  CaseVariants result;
  result.listErrno = listing.errnoValue;
  for (Variant& variant : variants) {
    result.names.push_back(std::move(variant.name));
  }
  return result;
}

bool hasIdentity(const struct stat& info, dev_t device, ino_t inode) {
  return info.st_dev == device && info.st_ino == inode;
}

}  // namespace

DirectoryListing listDirectory(const std::string& directory) {
  DirectoryListing listing;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) {
    listing.errnoValue = errno;
    return listing;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      listing.errnoValue = errno;  // 0 at the end of the directory
      break;
    }
    listing.names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return listing;
}

ErrorNumber usersFileErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case EACCES:
    case EPERM:
      return ErrorNumber::FileAccessDenied;
    case EMFILE:
    case ENFILE:
      return ErrorNumber::NoFreeFileHandle;
    case ENOENT:
    case ENOTDIR:
      return ErrorNumber::PathNotFound;
    case EROFS:
      return ErrorNumber::DiskWriteProtected;
    case ENOMEDIUM:
      return ErrorNumber::DiskNotReady;
    case EMEDIUMTYPE:
      return ErrorNumber::DiskMediaFault;
    case EIO:
    case ENXIO:
    case ENODEV:
      return ErrorNumber::DeviceIoError;  // a general failure or an unknown unit
    default:
      return ErrorNumber::OtherFileRefusal;  // a sharing conflict, a USERS that is a directory...
  }
}

PosixUsersFile::PosixUsersFile(std::string directory, DirectoryLister lister, UsersAccess access)
    : directory_(std::move(directory)), lister_(lister), access_(access) {
  void* block =
      ::mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    throw std::bad_alloc();
  }
  block_ = static_cast<std::uint8_t*>(block);
}

PosixUsersFile::~PosixUsersFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (block_ != nullptr) {
    ::munmap(block_, blockBytes);
  }
}

bool PosixUsersFile::isUsersFile(dev_t device, ino_t inode) const {
  struct stat info {};
  if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && hasIdentity(info, device, inode)) {
    return true;
  }
  // The file an open would take now: USERS itself when the name leads to a
  // file, else the first case variant.
  const std::string exactPath = directory_ + "/" + fileName;
  if (::stat(exactPath.c_str(), &info) == 0) {
    return hasIdentity(info, device, inode);
  }
  const CaseVariants variants = caseVariants(directory_, lister_);
  return !variants.names.empty() &&
         ::stat((directory_ + "/" + variants.names.front()).c_str(), &info) == 0 &&
         hasIdentity(info, device, inode);
}

bool PosixUsersFile::isMissing() const {
  struct stat info {};
  const std::string exactPath = directory_ + "/" + fileName;
  if (::stat(exactPath.c_str(), &info) == 0 || errno != ENOENT) {
    return false;
  }
  const CaseVariants variants = caseVariants(directory_, lister_);
  return variants.names.empty() && variants.listErrno == 0;
}

void PosixUsersFile::open() {
  const int openFlags = access_ == UsersAccess::ReadOnly ? readOnlyFlags : readWriteFlags;
  const std::string exactPath = directory_ + "/" + fileName;
  int fd = ::open(exactPath.c_str(), openFlags);
  std::string path = exactPath;
  if (fd < 0 && errno == ENOENT) {
    // The board's files come from a system that ignores case in names; a
    // copy named "users" or "Users" is the same file to the sysop.
    const CaseVariants variants = caseVariants(directory_, lister_);
    if (!variants.names.empty()) {
      path = directory_ + "/" + variants.names.front();
      fd = ::open(path.c_str(), openFlags);
    } else if (variants.listErrno != 0) {
      // A variant the directory does not show may be there: a new USERS
      // would stand beside the board's real file, and report nobody.
      throw RunError(usersFileErrorNumber(variants.listErrno),
                     std::string(fileName) +
                         ": cannot list the directory: " + std::strerror(variants.listErrno));
    } else if (access_ == UsersAccess::ReadOnly) {
      errno = ENOENT;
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
    throwFileError(errno, path);
  }
  if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = fd;
  openedPath_ = path;
}

std::size_t PosixUsersFile::read(long recordNumber, RecordBuffer buffer) {
  return readRecords(recordNumber, buffer);
}

std::size_t PosixUsersFile::readRecords(long recordNumber, std::span<std::uint8_t> buffer) {
  if (recordNumber < 1) {
    throw RunError(ErrorNumber::OtherFileRefusal,
                   "USERS record number " + std::to_string(recordNumber));
  }
  // A record that would start beyond the largest file offset cannot be in
  // the file: it reads as missing, like any record past the end.
  constexpr auto recordLength = static_cast<off_t>(userRecordLength);
  if (recordNumber - 1 > (std::numeric_limits<off_t>::max() - recordLength) / recordLength) {
    return 0;
  }
  const off_t start = static_cast<off_t>(recordNumber - 1) * recordLength;
  // Of a block, the records that could start within the file's offsets.
  const auto reachable = static_cast<std::size_t>(
      std::min<off_t>(static_cast<off_t>(buffer.size()),
                      (std::numeric_limits<off_t>::max() - start) / recordLength * recordLength));
  buffer = buffer.first(std::max(reachable, std::min(buffer.size(), userRecordLength)));
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n =
        ::pread(fd_, buffer.data() + got, buffer.size() - got, start + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throwFileError(errno, openedPath_.empty() ? fileName : openedPath_);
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
    throwFileError(errno, openedPath_);
  }
}

}  // namespace quotaman
