/*
 * Serves USERS records out of a byte string. Opens, reads and closes are noted before a configured
 * failure is thrown, so a test sees the failed attempts too.
 */
#include "support/fake_users_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quotaman::testing {

void FakeUsersFile::open() {
  ++opens_;
  if (openFailure_) {
    throw RunError(*openFailure_, "open USERS (test)");
  }
  // Not reached when the open is told to fail, so a failed open does not mark the file open.
  open_ = true;
}

std::size_t FakeUsersFile::read(long recordNumber, RecordBuffer buffer) {
  EXPECT_TRUE(open_) << "record " << recordNumber << " read from a closed USERS";
  reads_.push_back(recordNumber);
  // The hook runs before the file's size is looked at, so bytes it changes are the ones this read
  // gets.
  if (onRead_) {
    onRead_(recordNumber);
  }
  if (readFailure_ && recordNumber >= readFailureFrom_) {
    throw RunError(*readFailure_, "read USERS (test)");
  }
  // Records count from 1. A number below 1 wraps this offset round, so the next test checks the
  // number itself as well.
  const auto start = static_cast<std::size_t>(recordNumber - 1) * userRecordLength;
  if (recordNumber < 1 || start >= bytes_.size()) {
    return 0;
  }
  // A file that ends in mid-record gives a short count, and the rest of the buffer keeps what it
  // held.
  const std::size_t got = std::min(userRecordLength, bytes_.size() - start);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), got, buffer.begin());
  return got;
}

std::size_t FakeUsersFile::readRecords(long firstRecord, std::span<std::uint8_t> buffer) {
  if (!blockReads_) {
    return UsersFilePort::readRecords(firstRecord, buffer);
  }
  EXPECT_TRUE(open_) << "records from " << firstRecord << " read from a closed USERS";
  reads_.push_back(firstRecord);
  if (onRead_) {
    onRead_(firstRecord);
  }
  // One bad record fails the whole stretch: with failures from record 10, a read of records 1 to
  // 64 throws and delivers nothing.
  const long lastRecord = firstRecord + static_cast<long>(buffer.size() / userRecordLength) - 1;
  if (readFailure_ && lastRecord >= readFailureFrom_) {
    throw RunError(*readFailure_, "read USERS (test)");
  }
  const auto start = static_cast<std::size_t>(firstRecord - 1) * userRecordLength;
  if (firstRecord < 1 || start >= bytes_.size()) {
    return 0;
  }
  const std::size_t got = std::min(buffer.size(), bytes_.size() - start);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), got, buffer.begin());
  return got;
}

void FakeUsersFile::close() {
  ++closes_;
  // Marked closed before the throw, so a failed close still leaves the file closed.
  open_ = false;
  if (closeFailure_) {
    throw RunError(*closeFailure_, "close USERS (test)");
  }
}

}  // namespace quotaman::testing
