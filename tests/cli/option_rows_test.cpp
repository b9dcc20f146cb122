// The options' table against what a sysop reads: --help names every row and
// no option the table lacks, each row's own line begins with its names, and
// the manual names every row.
#include "support/option_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "support/scratch_files.h"

namespace quotaman::CommandLine {
namespace {

TEST(OptionRows, TheHelpAndTheManualNameEveryRowAndTheHelpNoOtherOption) {
  testing::expectRowsNamedByHelpAndManual(
      options(), usage(), testing::readFile(std::string(QUOTAMAN_SOURCE_TREE) + "/man/quotaman.1"));
}

// Several options share a line of --help: a row's own line begins with its
// names, and a row without one is named on the line before it or in the
// help's closing lines.
TEST(OptionRows, EachRowIsNamedByItsOwnLineOrTheOneBeforeIt) {
  std::string_view lastLine;
  for (const Option& option : options()) {
    if (!option.help.empty()) {
      lastLine = option.help;
    }
  }
  const std::string help = usage();
  const std::string closingLines = help.substr(help.find(lastLine) + lastLine.size());
  std::string_view line;
  for (const Option& option : options()) {
    SCOPED_TRACE(option.longName);
    const std::string named = "--" + std::string(option.longName);
    if (!option.help.empty()) {
      line = option.help;
      const std::string indent = option.shortName != 0
                                     ? std::string{' ', ' ', '-', option.shortName, ',', ' '}
                                     : std::string(6, ' ');
      EXPECT_TRUE(line.starts_with(indent + named)) << line;
      EXPECT_LE(line.size(), 79u) << line;
    } else {
      EXPECT_TRUE(testing::namesWhole(line, named) || testing::namesWhole(closingLines, named));
    }
  }
}

}  // namespace
}  // namespace quotaman::CommandLine
