// The USERS file as the system keeps it: found, opened, read by record
// number and closed. UsersFile reads the board through this port, so that a
// test can put a file of its own making, or a disk that fails, behind it;
// posix_users_file.h is the real file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "records/user_record.h"

namespace quotaman {

using RecordBuffer = std::span<std::uint8_t, userRecordLength>;

class UsersFilePort {
 public:
  virtual ~UsersFilePort() = default;
  // Opens USERS for reading and writing, creating it empty when there is
  // none. Throws RunError when the file cannot be had.
  virtual void open() = 0;
  // Reads record `recordNumber` (1 and up), the bytes from (recordNumber -
  // 1) x 400 on, into the start of `buffer` and returns how many the file
  // holds: 400 for a whole record, fewer where the file ends inside or
  // before it. Throws RunError when the device fails.
  virtual std::size_t read(long recordNumber, RecordBuffer buffer) = 0;
  // Reads the records from `firstRecord` on, as many as `buffer` holds
  // (a whole number of records), in one go where the file allows: the bytes
  // from (firstRecord - 1) x 400 on, into the start of `buffer`, and returns
  // how many the file holds there (fewer where it ends). A port that reads
  // one record at a time (readsBlocks false) reads `firstRecord` alone.
  // Throws RunError when the device fails anywhere in the stretch.
  virtual bool readsBlocks() const { return false; }
  // Where a port that reads blocks has UsersFile keep them: room for a
  // whole number of records, had before the run starts, so that the scan
  // asks the system for no memory. Empty for a port of single records.
  virtual std::span<std::uint8_t> blockBuffer() { return {}; }
  virtual std::size_t readRecords(long firstRecord, std::span<std::uint8_t> buffer) {
    return buffer.size() < userRecordLength
               ? 0
               : read(firstRecord, RecordBuffer(buffer.data(), userRecordLength));
  }
  // Closes the file; writes nothing. Throws RunError when the system
  // reports a failure.
  virtual void close() = 0;
};

}  // namespace quotaman
