// The board's USERS file on disk, through the POSIX file calls: found in a
// directory without regard to case, opened for reading and writing and
// created empty when missing, or opened for reading only and never
// created; read with pread, a record or a block of them a call (the block
// in memory of its own, mmap). Operating-system adapter of UsersFilePort.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/run_error.h"
#include "records/users_file_port.h"

namespace quotaman {

// The error number a failed file call carries to the error trap, sorted
// from the system's errno.
ErrorNumber usersFileErrorNumber(int errnoValue);

// The names in a directory, or the errno of the failure to list it.
struct DirectoryListing {
  std::vector<std::string> names;
  int errnoValue = 0;
};
using DirectoryLister = DirectoryListing (*)(const std::string& directory);
// The real lister: opendir and readdir.
DirectoryListing listDirectory(const std::string& directory);

// How USERS is opened: for reading and writing as the board's own tools
// open it (a file the sysop cannot change is refused, a missing one created
// empty), or for reading only (a read-only file is read, a missing one is
// an error and nothing is created), for runs nobody watches.
enum class UsersAccess { ReadWrite, ReadOnly };

class PosixUsersFile : public UsersFilePort {
 public:
  static constexpr const char* fileName = "USERS";

  // The names of the case variants a directory that cannot be listed
  // (write and search rights without read rights) is tried for directly,
  // in the order an open takes them, after USERS itself.
  static constexpr const char* unlistedVariants[] = {"Users", "users"};

  // The file is looked for in `directory`; the run uses the current one.
  // The lister reads the directory's names for the case-blind lookup.
  explicit PosixUsersFile(std::string directory = ".", DirectoryLister lister = listDirectory,
                          UsersAccess access = UsersAccess::ReadWrite);
  ~PosixUsersFile() override;
  PosixUsersFile(const PosixUsersFile&) = delete;
  PosixUsersFile& operator=(const PosixUsersFile&) = delete;

  // The name is matched without regard to case, as the board's own system
  // does: USERS itself when there is such a name, else among the case
  // variants a regular file (or a link to one) before anything else, and of
  // several the first in byte order. When no file of any case is there, an
  // empty USERS is created (mode 0666 less the umask), the only thing the
  // program ever writes to disk. A directory that cannot be listed is asked
  // for the unlistedVariants by name; when it holds none of them, the open
  // fails ("USERS: cannot list the directory: Permission denied") rather
  // than create a USERS beside a file it could not see. Read-only, nothing
  // is created: no file of any case is the error of a missing file
  // ("USERS: No such file or directory"). Opening again closes what was
  // open.
  void open() override;
  std::size_t read(long recordNumber, RecordBuffer buffer) override;
  bool readsBlocks() const override { return true; }
  std::span<std::uint8_t> blockBuffer() override { return {block_, block_ ? blockBytes : 0}; }
  std::size_t readRecords(long firstRecord, std::span<std::uint8_t> buffer) override;
  void close() override;

  bool isOpen() const { return fd_ >= 0; }
  // True when the directory holds no file an open would take (no USERS in
  // any case, or only a link named USERS that leads nowhere), as far as it
  // can be listed.
  bool isMissing() const;
  // True when the file of that device and inode is the board's USERS: the
  // one open now, or the one an open would find now. The printer asks, so
  // that a report never goes into the board's own file.
  bool isUsersFile(dev_t device, ino_t inode) const;
  // The path actually opened (it may differ from USERS in case).
  const std::string& openedPath() const { return openedPath_; }

 private:
  std::string directory_;
  DirectoryLister lister_;
  UsersAccess access_;
  std::string openedPath_;
  int fd_ = -1;
  // 64 records, mapped when the file is made, apart from the heap, whose
  // room the run's own small strings keep to themselves.
  static constexpr std::size_t blockBytes = 64 * userRecordLength;
  std::uint8_t* block_ = nullptr;
};

}  // namespace quotaman
