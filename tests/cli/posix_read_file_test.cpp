// The files a sysop names for the run, read whole before it: what is read,
// and what is refused rather than waited on or read without end.
#include "cli/posix_read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "console/shell_quote.h"
#include "support/scratch_files.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

TEST(ReadSettingsFile, WholeOrWhyNot) {
  const testing::TempDir dir;
  const std::string art = std::string("\x1B[1;33m\xDB\xDB\r\n\0\x1A", 11);
  testing::writeFile(dir.file("HEAD.ANS"), art);
  testing::writeFile(dir.file("empty"), "");
  testing::writeFile(dir.file("large"), std::string(mostSettingsFileBytes + 1, 'x'));
  testing::writeFile(dir.file("largest"), std::string(mostSettingsFileBytes, 'x'));
  // Opening a FIFO for reading normally blocks until some process opens it for writing, and
  // nothing here does. A reader that opened it the plain way would hang this test instead of
  // failing it.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    // Empty when the file is read; otherwise the exact reason. The refused rows expect size 0, so
    // a failure must come back with no text.
    std::string failure;
    std::size_t size;
  };
  // The two sizes stand on either side of the limit: mostSettingsFileBytes is still taken whole,
  // one byte more is refused. /dev/zero never reaches an end, so it is refused for its type and
  // not its size.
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

TEST(ReadRunFiles, TheFilesOfTheRunOrTheFirstThatCannotBeRead) {
  const testing::TempDir dir;
  testing::writeFile(dir.file("VIPS"), "SYSOP\n");
  testing::writeFile(dir.file("HEAD.ANS"), "head");
  testing::writeFile(dir.file("FOOT.ANS"), "foot");
  const std::string missing = dir.file("GONE");
  struct Case {
    const char* name;
    // The names file is absent as nullopt, while an absent header or footer is an empty path.
    std::optional<std::string> names;
    std::string header;
    std::string footer;
    std::optional<std::string> refusal;
  };
  // The last row has the same missing file as header and footer and expects one line, for the
  // header: reading stops at the first failure, header before footer.
  const Case cases[] = {
      {"nothing named", std::nullopt, "", "", std::nullopt},
      {"every one read", dir.file("VIPS"), dir.file("HEAD.ANS"), dir.file("FOOT.ANS"),
       std::nullopt},
      {"the names that cannot be read", missing, dir.file("HEAD.ANS"), "",
       "quotaman: --exempt-names " + shellQuoted(missing) + ": No such file or directory\n"},
      {"the header", dir.file("VIPS"), missing, dir.file("FOOT.ANS"),
       "quotaman: --bulletin-header " + shellQuoted(missing) + ": No such file or directory\n"},
      {"the footer", std::nullopt, dir.file("HEAD.ANS"), missing,
       "quotaman: --bulletin-footer " + shellQuoted(missing) + ": No such file or directory\n"},
      {"the first of two that cannot be read", std::nullopt, missing, missing,
       "quotaman: --bulletin-header " + shellQuoted(missing) + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandLine::Request request;
    // Level 100 is inside this range and level 10 is outside it, which lets the checks below tell
    // an exemption by level from one by name.
    request.exemptLevels = {{100, 255}};
    request.exemptNamesPath = c.names;
    request.bulletinDress.headerPath = c.header;
    request.bulletinDress.footerPath = c.footer;
    CallerExemption exemption;
    BulletinDress dress = request.bulletinDress;
    EXPECT_EQ(readRunFiles(request, exemption, dress), c.refusal);
    // Checked after a refusal too: the levels must be in the exemption even when a file cannot be
    // read.
    EXPECT_TRUE(exemption.exempts(testing::userRecord({"ANY CALLER", 100, 0, 0, 0})));
    if (!c.refusal) {
      // At level 10 the levels cannot exempt SYSOP, so a yes comes from the VIPS file.
      EXPECT_EQ(exemption.exempts(testing::userRecord({"SYSOP", 10, 0, 0, 0})),
                c.names.has_value());
      EXPECT_EQ(dress.header, c.header.empty() ? "" : "head");
      EXPECT_EQ(dress.footer, c.footer.empty() ? "" : "foot");
    }
  }
}

}  // namespace
}  // namespace quotaman
