/*
 * Builds USERS records for tests and watches over files that must stay as they are. The guard
 * notes a file's time stamp and bytes when made and compares both when destroyed, reporting a
 * difference as a failure of the running test.
 */
#include "support/users_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quotaman::testing {

UserRecord userRecord(const UserFields& fields) {
  return UserRecord(encodeUserRecord(fields, testJunk));
}

std::string recordText(const UserFields& fields) {
  const UserRecord::Bytes bytes = encodeUserRecord(fields, testJunk);
  return {bytes.begin(), bytes.end()};
}

namespace {

bool statFile(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

UnchangedFileGuard::UnchangedFileGuard(std::string path) : path_(std::move(path)) {
  struct stat info {};
  if (!statFile(path_, info)) {
    ADD_FAILURE() << "no file to guard at " << path_;
    return;
  }
  modified_ = info.st_mtim;
  bytes_ = readFile(path_);
}

UnchangedFileGuard::~UnchangedFileGuard() {
  struct stat info {};
  if (!statFile(path_, info)) {
    ADD_FAILURE() << path_ << " has gone";
    return;
  }
  // Seconds and nanoseconds both count, so a rewrite within the same second can show even when it
  // leaves the bytes equal.
  EXPECT_TRUE(info.st_mtim.tv_sec == modified_.tv_sec && info.st_mtim.tv_nsec == modified_.tv_nsec)
      << path_ << ": modification time changed";
  EXPECT_TRUE(readFile(path_) == bytes_) << path_ << ": contents changed";
}

}  // namespace quotaman::testing
