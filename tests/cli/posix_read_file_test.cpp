// The files a sysop names for the run, read whole before it: what is read,
// and what is refused rather than waited on or read without end.
#include "cli/posix_read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_files.h"

namespace quotaman {
namespace {

TEST(ReadSettingsFile, WholeOrWhyNot) {
  const testing::TempDir dir;
  const std::string art = std::string("\x1B[1;33m\xDB\xDB\r\n\0\x1A", 11);
  testing::writeFile(dir.file("HEAD.ANS"), art);
  testing::writeFile(dir.file("empty"), "");
  testing::writeFile(dir.file("large"), std::string(mostSettingsFileBytes + 1, 'x'));
  testing::writeFile(dir.file("largest"), std::string(mostSettingsFileBytes, 'x'));
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string failure;
    std::size_t size;
  };
  const std::vector<Case> cases = {
      {"every byte", dir.file("HEAD.ANS"), "", art.size()},
      {"empty", dir.file("empty"), "", 0},
      {"the largest", dir.file("largest"), "", mostSettingsFileBytes},
      {"too large", dir.file("large"), "larger than 1 MiB", 0},
      {"missing", dir.file("gone"), "No such file or directory", 0},
      {"a directory", dir.path(), "not a regular file", 0},
      {"a FIFO with no writer, not waited on", dir.file("fifo"), "not a regular file", 0},
      {"a device", "/dev/zero", "not a regular file", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine::FileText file = readSettingsFile(c.path);
    EXPECT_EQ(file.failure, c.failure);
    EXPECT_EQ(file.text.size(), c.size);
  }
  EXPECT_EQ(readSettingsFile(dir.file("HEAD.ANS")).text, art);
}

}  // namespace
}  // namespace quotaman
