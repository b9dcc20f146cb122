// Test helpers for USERS files: a scratch directory, whole-file reads and
// writes, a builder for records, and a guard that fails the test when a
// file the program only reads has changed in any way.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "records/user_record.h"

namespace quotaman::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it at scope end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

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
