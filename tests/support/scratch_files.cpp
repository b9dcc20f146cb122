/*
 * Makes and removes scratch directories and moves whole files to and from strings, byte for byte.
 * A directory that cannot be made, or a file that cannot be written or read, is recorded as a test
 * failure and the call still returns.
 */
#include "support/scratch_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace quotaman::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quotaman-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable copy with a terminating
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
    // The path stays empty, which tells the destructor that there is nothing to remove.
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
    // The iterator hands out a directory before it descends into it, so the owner's rights are
    // back in time for its contents to be listed.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    found.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting lets tests compare the list directly.
  std::sort(found.begin(), found.end());
  return found;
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
  // lstat does not follow symbolic links, so a dangling link counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace quotaman::testing
