// The callers a sysop exempts: the level lists the option takes, names as
// the board compares them, and which records an exemption keeps out.
#include "records/caller_exemption.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/users_files.h"

namespace quotaman {
namespace {

TEST(CallerExemption, LevelLists) {
  struct Case {
    const char* text;
    // nullopt means the whole text is refused: "10," yields nothing, not even the valid 10 before
    // the comma.
    std::optional<std::vector<LevelRange>> levels;
  };
  // Both ends of a range count, so a single level n comes back as {n, n} and "7-7" equals "7".
  // Ranges keep the order of the text.
  const std::vector<Case> cases = {
      {"255", {{{255, 255}}}},
      {"100-255", {{{100, 255}}}},
      {"0,10,100-255", {{{0, 0}, {10, 10}, {100, 255}}}},
      {"7-7", {{{7, 7}}}},
      {"", std::nullopt},
      {"256", std::nullopt},
      {"-1", std::nullopt},
      {"200-100", std::nullopt},
      {"100-", std::nullopt},
      {"10,,20", std::nullopt},
      {"10,", std::nullopt},
      {" 10", std::nullopt},
      {"1e2", std::nullopt},
      {"0010", std::nullopt},
      {"10-20-30", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseLevelList(c.text), c.levels);
  }
}

TEST(CallerExemption, WhoIsExempt) {
  CallerExemption exemption;
  // Dereferencing the optional is valid only because this list parses. Its first range stops at
  // 110, so 111 below falls just outside.
  exemption.addLevels(*parseLevelList("100-110,255"));
  // Five lines give three names: the empty line and the one of three spaces are skipped, the \r is
  // dropped, and the last name needs no newline.
  exemption.addNames("Dora Hemlock\r\n\n   \nsysop of the marshes\nX\xC4Y");
  EXPECT_EQ(exemption.nameCount(), 3U);
  struct Case {
    const char* name;
    UserFields fields;
    bool exempt;
  };
  // Either a level or a name is enough. ANYONE is not on the name list, so only the level decides
  // there; level 10 is in no range, so only the name decides in the other rows.
  const std::vector<Case> cases = {
      {"a level in the range", {"ANYONE", 105, 1, 1, 1}, true},
      {"the range's ends", {"ANYONE", 100, 1, 1, 1}, true},
      {"a level alone", {"ANYONE", 255, 1, 1, 1}, true},
      {"a level outside", {"ANYONE", 111, 1, 1, 1}, false},
      {"a name in the other case", {"DORA HEMLOCK", 10, 1, 1, 1}, true},
      {"a name padded with NULs",
       {std::string("SYSOP OF THE MARSHES\0\0\0", 23), 10, 1, 1, 1},
       true},
      {"a name's high bytes as they are", {"X\xC4Y", 10, 1, 1, 1}, true},
      {"high bytes have no case", {"x\xC4y", 10, 1, 1, 1}, true},
      {"a longer name", {"DORA HEMLOCKS", 10, 1, 1, 1}, false},
      {"a blank line names nobody", {"", 10, 1, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exemption.exempts(testing::userRecord(c.fields)), c.exempt);
  }
}

TEST(CallerExemption, NothingAskedExemptsNobody) {
  const CallerExemption none;
  // An empty name and the top level must not match empty lists.
  EXPECT_FALSE(none.exempts(testing::userRecord({"", 255, 0, 0, 0})));
  EXPECT_FALSE(none.exempts(testing::userRecord({"SYSOP", 0, 0, 0, 0})));
}

}  // namespace
}  // namespace quotaman
