// Checks of a program's table of options against what a user reads: its
// --help names every row, with its value and its short name, and no option
// the table lacks; its manual page names every row; no name is given twice.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quotaman::testing {

// Whether `text` holds `phrase` with no more of a name on either side:
// "--bulletin FILE" is not found in "--bulletin FILES", nor "--bulletin" in
// "--bulletin-sort" alone.
bool namesWhole(std::string_view text, std::string_view phrase);

// Whether a manual page's roff source names the option, every hyphen a
// minus sign ("\-\-bulletin\-sort"), followed by no more of a name.
bool manualNames(std::string_view manual, std::string_view option);

// The long options a text names ("--ratio"), in order.
std::vector<std::string> longOptionsIn(std::string_view text);

template <typename Row>
void expectRowsNamedByHelpAndManual(std::span<const Row> rows, const std::string& help,
                                    const std::string& manual) {
  ASSERT_FALSE(manual.empty());
  std::set<std::string> longNames;
  std::set<char> shortNames;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.longName);
    const std::string named = "--" + std::string(row.longName);
    EXPECT_NE(row.read, nullptr);
    EXPECT_TRUE(longNames.insert(named).second) << "named twice";
    EXPECT_TRUE(
        namesWhole(help, row.valueName.empty() ? named : named + " " + std::string(row.valueName)))
        << "--help does not name it with its value";
    EXPECT_TRUE(manualNames(manual, named)) << "the manual does not name it";
    if (row.shortName != 0) {
      const std::string shortName{'-', row.shortName};
      EXPECT_TRUE(shortNames.insert(row.shortName).second) << "short name given twice";
      EXPECT_TRUE(namesWhole(help, shortName + ", " + named));
      EXPECT_TRUE(manualNames(manual, shortName));
    }
  }
  for (const std::string& named : longOptionsIn(help)) {
    EXPECT_TRUE(longNames.contains(named)) << named << " is in --help but no row";
  }
}

}  // namespace quotaman::testing
