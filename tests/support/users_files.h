// Test helpers for USERS files: a builder for records, and a guard that
// fails the test when a file the program only reads has changed in any way.
// The scratch directory and file helpers come along with them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "records/user_record.h"
#include "support/scratch_files.h"

namespace quotaman::testing {

// The byte a test's records carry outside their five fields: one that no
// field of a test expects, so that reading from the wrong offset shows.
inline constexpr std::uint8_t testJunk = 0xA5;

// A record of the five fields with testJunk everywhere else.
UserRecord userRecord(const UserFields& fields);
std::string recordText(const UserFields& fields);  // the same 400 bytes as a string

// Captures a file's bytes and modification time, and at scope end fails the
// test unless both are exactly as captured. The program must leave USERS
// byte for byte, and time stamp for time stamp, as it found it.
class UnchangedFileGuard {
 public:
  explicit UnchangedFileGuard(std::string path);
  ~UnchangedFileGuard();
  UnchangedFileGuard(const UnchangedFileGuard&) = delete;
  UnchangedFileGuard& operator=(const UnchangedFileGuard&) = delete;

 private:
  std::string path_;
  std::string bytes_;
  struct timespec modified_ {};
};

}  // namespace quotaman::testing
