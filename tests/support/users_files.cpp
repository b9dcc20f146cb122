#include "support/users_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace quotaman::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quotaman-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
    return;
  }
  path_ = name.data();
}

TempDir::~TempDir() {
  if (path_.empty()) {
    return;
  }
  std::error_code ignored;
  // Tests take rights away from files and directories; give them back so
  // that everything can be removed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    ADD_FAILURE() << "cannot write " << path;
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool fileExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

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
  EXPECT_TRUE(info.st_mtim.tv_sec == modified_.tv_sec && info.st_mtim.tv_nsec == modified_.tv_nsec)
      << path_ << ": modification time changed";
  EXPECT_TRUE(readFile(path_) == bytes_) << path_ << ": contents changed";
}

}  // namespace quotaman::testing
