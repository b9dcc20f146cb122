// The options' table against what a sysop reads: --help names every row and
// no option the table lacks, and the manual names every row.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "support/scratch_files.h"

namespace quotaman::CommandLine {
namespace {

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Whether `text` holds `phrase` with no more of a name on either side:
// "--bulletin FILE" is not found in "--bulletin FILES", nor "--bulletin" in
// "--bulletin-sort" alone.
bool namesWhole(std::string_view text, std::string_view phrase) {
  for (std::size_t at = text.find(phrase); at != std::string_view::npos;
       at = text.find(phrase, at + 1)) {
    const std::size_t end = at + phrase.size();
    const bool startsClean = at == 0 || !isNameCharacter(text[at - 1]);
    const bool endsClean = end == text.size() || !isNameCharacter(text[end]);
    if (startsClean && endsClean) {
      return true;
    }
  }
  return false;
}

// A name as a roff source writes it, every hyphen a minus sign.
std::string inRoff(std::string_view name) {
  std::string roff;
  for (char c : name) {
    roff += c == '-' ? std::string("\\-") : std::string(1, c);
  }
  return roff;
}

// Whether the manual's source holds the option, followed by no more of a
// name ("\-\-bulletin" is not found in "\-\-bulletin\-sort" alone).
bool manualNames(std::string_view manual, std::string_view option) {
  const std::string roff = inRoff(option);
  for (std::size_t at = manual.find(roff); at != std::string_view::npos;
       at = manual.find(roff, at + 1)) {
    const std::string_view after = manual.substr(at + roff.size());
    if (!after.starts_with("\\-") && (after.empty() || !isNameCharacter(after.front()))) {
      return true;
    }
  }
  return false;
}

TEST(OptionRows, EveryRowIsReadableHasNamesOfItsOwnAndIsNamedByItsHelpLine) {
  std::string_view lastLine;
  for (const Option& option : options()) {
    if (!option.help.empty()) {
      lastLine = option.help;
    }
  }
  const std::string help = usage();
  const std::string closingLines = help.substr(help.find(lastLine) + lastLine.size());
  std::set<std::string_view> longNames;
  std::set<char> shortNames;
  std::string_view line;
  for (const Option& option : options()) {
    SCOPED_TRACE(option.longName);
    const std::string named = "--" + std::string(option.longName);
    EXPECT_NE(option.read, nullptr);
    EXPECT_TRUE(longNames.insert(option.longName).second) << "named twice";
    if (option.shortName != 0) {
      EXPECT_TRUE(shortNames.insert(option.shortName).second) << "short name given twice";
    }
    // A row's own line begins with its names; a row without one is named on
    // the line above it or in the help's closing lines.
    if (!option.help.empty()) {
      line = option.help;
      const std::string indent = option.shortName != 0
                                     ? std::string{' ', ' ', '-', option.shortName, ',', ' '}
                                     : std::string(6, ' ');
      EXPECT_TRUE(line.starts_with(indent + named)) << line;
      EXPECT_LE(line.size(), 79u) << line;
    } else {
      EXPECT_TRUE(namesWhole(line, named) || namesWhole(closingLines, named));
    }
  }
}

TEST(OptionRows, TheHelpNamesEveryRowWithItsValueAndNoOptionTheTableLacks) {
  const std::string help = usage();
  std::set<std::string> rowNames;
  for (const Option& option : options()) {
    SCOPED_TRACE(option.longName);
    std::string named = "--" + std::string(option.longName);
    rowNames.insert(named);
    if (!option.valueName.empty()) {
      named += " " + std::string(option.valueName);
    }
    EXPECT_TRUE(namesWhole(help, named)) << named;
    if (option.shortName != 0) {
      EXPECT_TRUE(namesWhole(
          help, std::string{'-', option.shortName} + ", --" + std::string(option.longName)));
    }
  }
  for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at)) {
    std::size_t end = at + 2;
    while (end < help.size() && isNameCharacter(help[end])) {
      ++end;
    }
    const std::string named = help.substr(at, end - at);
    EXPECT_TRUE(rowNames.contains(named)) << named << " is in --help but no row";
    at = end;
  }
}

TEST(OptionRows, TheManualNamesEveryRow) {
  const std::string manual =
      testing::readFile(std::string(QUOTAMAN_SOURCE_TREE) + "/man/quotaman.1");
  ASSERT_FALSE(manual.empty());
  for (const Option& option : options()) {
    SCOPED_TRACE(option.longName);
    EXPECT_TRUE(manualNames(manual, "--" + std::string(option.longName)));
    if (option.shortName != 0) {
      EXPECT_TRUE(manualNames(manual, std::string{'-', option.shortName}));
    }
  }
}

}  // namespace
}  // namespace quotaman::CommandLine
