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
}

void UsersFile::read(long recordNumber) {
  wholeRecord_ = false;
  UserRecord::Bytes& buffer = record_.bytes();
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
  port_.close();
}

}  // namespace quotaman
