// The board's USERS file as the scan sees it: opened once, read as 400-byte
// records by number, never written. The records are fetched a block at a
// time (blockRecords, one call to the system), and the record asked for is
// copied out of the block; a block fetched before the program last waited
// (forgetBlock) is fetched again, so that a record is as it stands on disk
// when the scan reaches it, give or take the moments of one stretch of
// work. A block that fails is read again record by record, so that a
// failure is met at the record it lies in. The file itself is reached
// through a UsersFilePort.
#pragma once

#include <cstdint>
#include <span>

#include "records/user_record.h"
#include "records/users_file_port.h"

namespace quotaman {

class UsersFile {
 public:
  // At most 64 records, 25,600 bytes, as the port's block buffer holds: a
  // 9999-caller board in 157 reads.
  static constexpr long blockRecords = 64;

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

  // The records fetched so far are dropped: the next read fetches from
  // disk. The scan calls it after the program has waited (for a key, for
  // the printer), when the board may have changed the file meanwhile.
  void forgetBlock() { blockBytes_ = 0; }

  bool isOpen() const { return open_; }
  const UserRecord& record() const { return record_; }

 private:
  UsersFilePort& port_;
  bool open_ = false;
  bool wholeRecord_ = false;
  UserRecord record_;
  std::span<std::uint8_t> block_;  // the port's
  long blockFirst_ = 0;            // the record number at the start of block_
  std::size_t blockBytes_ = 0;     // how many of block_'s bytes the file held
  long singleReadsUntil_ = 0;      // after a failed block: one record a read up to here
};

}  // namespace quotaman
