#include "records/users_file.h"

#include <algorithm>

#include "console/run_error.h"

namespace quotaman {

UsersFile::~UsersFile() {
  try {
    close();
  } catch (const RunError&) {
    // Nothing was written through the file, so nothing can be lost.
  }
}

void UsersFile::open() {
  port_.open();
  open_ = true;
  wholeRecord_ = false;
  blockBytes_ = 0;
  singleReadsUntil_ = 0;
}

void UsersFile::read(long recordNumber) {
  wholeRecord_ = false;
  UserRecord::Bytes& buffer = record_.bytes();
  // A whole record in the block is taken from it; one the block holds in
  // part or not at all is fetched afresh (the file may have grown).
  const long inBlock = recordNumber - blockFirst_;
  if (blockBytes_ > 0 && inBlock >= 0 &&
      static_cast<std::size_t>(inBlock + 1) * userRecordLength <= blockBytes_) {
    const auto start = block_.begin() + static_cast<std::ptrdiff_t>(inBlock) *
                                            static_cast<std::ptrdiff_t>(userRecordLength);
    std::copy(start, start + static_cast<std::ptrdiff_t>(userRecordLength), buffer.begin());
    wholeRecord_ = true;
    return;
  }
  blockBytes_ = 0;
  block_ = port_.readsBlocks() ? port_.blockBuffer() : std::span<std::uint8_t>();
  block_ = block_.first(
      std::min(block_.size(), static_cast<std::size_t>(blockRecords) * userRecordLength) /
      userRecordLength * userRecordLength);
  if (block_.size() >= userRecordLength && recordNumber > singleReadsUntil_ && recordNumber >= 1) {
    try {
      blockBytes_ = std::min(port_.readRecords(recordNumber, block_), block_.size());
      blockFirst_ = recordNumber;
    } catch (const RunError&) {
      // Somewhere in the block the disk fails: its records are read one by
      // one, those before the failure as well as ever.
      blockBytes_ = 0;
      singleReadsUntil_ = recordNumber + blockRecords - 1;
    }
    if (blockBytes_ >= userRecordLength) {
      std::copy(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(userRecordLength),
                buffer.begin());
      wholeRecord_ = true;
      return;
    }
    if (blockBytes_ > 0 || singleReadsUntil_ < recordNumber) {
      // The file ends inside this record, or before it.
      buffer.fill(0);
      std::copy(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(blockBytes_),
                buffer.begin());
      blockBytes_ = 0;
      return;
    }
  }
  buffer.fill(0);
  const std::size_t got = std::min(port_.read(recordNumber, buffer), userRecordLength);
  wholeRecord_ = got == userRecordLength;
  // A port that delivered fewer bytes may have scribbled past them; what
  // the file does not hold reads as zero bytes.
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(), std::uint8_t{0});
}

void UsersFile::close() {
  if (!open_) {
    return;
  }
  open_ = false;
  blockBytes_ = 0;
  port_.close();
}

}  // namespace quotaman
