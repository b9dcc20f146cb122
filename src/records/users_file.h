// The board's USERS file as the scan sees it: opened once, read as 400-byte
// records by number, never written. One record is in memory at a time;
// every read replaces it. The file itself is reached through a
// UsersFilePort.
#pragma once

#include "records/user_record.h"
#include "records/users_file_port.h"

namespace quotaman {

class UsersFile {
 public:
  explicit UsersFile(UsersFilePort& port) : port_(port) {}
  // A file still open (the run ended early) is closed; a failure to close
  // it then has nobody left to report to.
  ~UsersFile();
  UsersFile(const UsersFile&) = delete;
  UsersFile& operator=(const UsersFile&) = delete;

  // Opens USERS, creating it empty when missing. Throws RunError.
  void open();

  // Reads record `recordNumber` into the record buffer. A record the file
  // does not hold in full leaves the bytes that are there followed by zero
  // bytes and clears the whole-record flag; that is no error. Throws
  // RunError when the device fails.
  void read(long recordNumber);

  // True when the latest read did not deliver a whole record.
  bool atEnd() const { return !wholeRecord_; }

  // Closes the file; writes nothing. Closing a closed file does nothing.
  void close();

  bool isOpen() const { return open_; }
  const UserRecord& record() const { return record_; }

 private:
  UsersFilePort& port_;
  bool open_ = false;
  bool wholeRecord_ = false;
  UserRecord record_;
};

}  // namespace quotaman
