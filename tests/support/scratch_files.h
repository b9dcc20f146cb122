// Scratch files for tests: a directory of its own for each test, removed
// with everything in it, and whole-file reads and writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
  // The names in the directory, hidden ones too, in order: to see that a
  // writer left no temporary file beside its own.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace quotaman::testing
