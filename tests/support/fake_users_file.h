// A USERS file in memory behind the records' port, which can be told to fail
// at its open, at the read of a given record or at its close, as a disk
// would. It keeps count of what the program asked of it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/run_error.h"
#include "records/users_file_port.h"

namespace quotaman::testing {

class FakeUsersFile : public UsersFilePort {
 public:
  explicit FakeUsersFile(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  void setBytes(std::string bytes) { bytes_ = std::move(bytes); }
  void failOpen(ErrorNumber error) { openFailure_ = error; }
  // The read of record `recordNumber` fails, and every read after it.
  void failReadFrom(long recordNumber, ErrorNumber error) {
    readFailureFrom_ = recordNumber;
    readFailure_ = error;
  }
  void failClose(ErrorNumber error) { closeFailure_ = error; }
  // Called at every read with its record number, before the bytes are had.
  void setOnRead(std::function<void(long)> onRead) { onRead_ = std::move(onRead); }

  // Read in blocks, as the disk's file is: a call for a stretch of records
  // (recorded in reads() by its first record number).
  void setBlockReads(bool blocks) { blockReads_ = blocks; }
  // The file's bytes, to change between reads.
  std::string& bytes() { return bytes_; }

  void open() override;
  std::size_t read(long recordNumber, RecordBuffer buffer) override;
  bool readsBlocks() const override { return blockReads_; }
  std::span<std::uint8_t> blockBuffer() override { return block_; }
  std::size_t readRecords(long firstRecord, std::span<std::uint8_t> buffer) override;
  void close() override;

  bool isOpen() const { return open_; }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  // The record numbers read, in the order asked for.
  const std::vector<long>& reads() const { return reads_; }

 private:
  std::string bytes_;
  std::optional<ErrorNumber> openFailure_;
  std::optional<ErrorNumber> readFailure_;
  long readFailureFrom_ = 0;
  std::optional<ErrorNumber> closeFailure_;
  std::function<void(long)> onRead_;
  bool open_ = false;
  int opens_ = 0;
  int closes_ = 0;
  std::vector<long> reads_;
  bool blockReads_ = false;
  std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(64 * userRecordLength);
};

}  // namespace quotaman::testing
