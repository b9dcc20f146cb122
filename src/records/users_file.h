// The board's USERS file: opened once for reading and writing, read as
// 400-byte records by number, never written. One record is in memory at a
// time; every read replaces it.
#pragma once

#include <string>

#include "records/user_record.h"

namespace quotaman {

// The error number a failed file operation carries to the error trap, sorted
// from the system's errno: 75 access denied, 67 no free handle, 76 path not
// found, 70 write-protected, 71 drive not ready, 72 media fault, 57 a general
// failure of the device, 51 any other refusal.
int usersFileErrorNumber(int errnoValue);

class UsersFile {
 public:
  static constexpr const char* fileName = "USERS";

  // The file is looked for in `directory`; the run uses the current one.
  explicit UsersFile(std::string directory = ".");
  ~UsersFile();
  UsersFile(const UsersFile&) = delete;
  UsersFile& operator=(const UsersFile&) = delete;

  // Opens USERS for reading and writing. The name is matched without regard
  // to case, as the board's own system does; when no file of any case is
  // there, an empty USERS is created (mode 0666 less the umask), the only
  // thing the program ever writes to disk. Throws RunError on any other
  // failure.
  void open();

  // Reads record `recordNumber` (1 and up) from byte (recordNumber - 1) x 400.
  // A record the file does not hold in full leaves the bytes that are there
  // followed by zero bytes and clears the whole-record flag; that is no
  // error. Throws RunError when the device fails.
  void read(long recordNumber);

  // True when the latest read did not deliver a whole record.
  bool atEnd() const { return !wholeRecord_; }

  // Closes the file; writes nothing. Closing a closed file does nothing.
  void close();

  bool isOpen() const { return fd_ >= 0; }
  const UserRecord& record() const { return record_; }
  // The path actually opened (it may differ from USERS in case).
  const std::string& openedPath() const { return openedPath_; }

 private:
  std::string directory_;
  std::string openedPath_;
  int fd_ = -1;
  bool wholeRecord_ = false;
  UserRecord record_;
};

}  // namespace quotaman
