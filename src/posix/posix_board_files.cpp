/*
 * Sorts a file into USERS, printer or neither: identity comes first, which catches hard links
 * under other names, then the name within the board's directory.
 */
#include "posix/posix_board_files.h"

#include <cstddef>

namespace quotaman {

namespace {

// Inode numbers repeat across file systems, so the device must match too.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  // Adding 32 turns 'U' (85) into 'u' (117); other bytes must match exactly, whatever the locale.
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) {
      return false;
    }
  }
  return true;
}

BoardFile boardFileAt(const std::string& directory, std::string_view name,
                      const struct stat* existing, const BoardFiles& files) {
  if (existing != nullptr) {
    // Calling an empty std::function would throw, hence the test before the call.
    if (files.isUsersFile && files.isUsersFile(existing->st_dev, existing->st_ino)) {
      return BoardFile::Users;
    }
    struct stat printer {};
    const std::string printerPath = files.boardDirectory + "/" + files.printerName;
    if (::stat(printerPath.c_str(), &printer) == 0 && sameFile(printer, *existing)) {
      return BoardFile::Printer;
    }
  }
  struct stat board {};
  struct stat there {};
  // Comparing inodes lets "." match the same directory's absolute path; if either stat fails,
  // names go unchecked.
  if (::stat(files.boardDirectory.c_str(), &board) == 0 && ::stat(directory.c_str(), &there) == 0 &&
      sameFile(board, there)) {
    if (sameNameIgnoringCase(name, "USERS")) {
      return BoardFile::Users;
    }
    if (sameNameIgnoringCase(name, files.printerName)) {
      return BoardFile::Printer;
    }
  }
  return BoardFile::None;
}

}  // namespace quotaman
