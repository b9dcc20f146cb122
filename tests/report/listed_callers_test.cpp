// The kept list of callers: it gives back every caller exactly as listed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "records/record_scanner.h"
#include "report/report_listing.h"
#include "support/users_files.h"

namespace quotaman::testing {
namespace {

// The list keeps a caller compactly and gives back exactly what listCaller
// made of the record, whatever the name's blanks and bytes and the counts.
TEST(ListedCallers, GiveBackEachCallerAsListed) {
  const std::vector<std::pair<int, UserFields>> board = {
      {1, {"DORA HEMLOCK", 20, 87, 3, 45}},
      {2, {"", 0, 0, 0, 0}},                                           // all blanks
      {3, {"ABCDEFGHIJKLMNOPQRSTUVWXY", 255, 1, 1, 1}},                // no blank at all
      {4, {"  LEADING AND  INNER  ", 10, 5, -1, 9}},                   // blanks kept but the last
      {5, {std::string("\0\x01\x1B[2J\x07\xDB \0", 10), 1, 2, 3, 4}},  // NULs, codes
      {6, {"MAX COUNTS", 99, 32767, -32768, 32767}},
      {7, {"WRAPPED", 100, 65535, 65535, -2}},
      {9999, {"LAST RECORD", 30, 2, 0, 150}},
  };
  ListedCallers list;
  list.reserve(3);  // fewer than it gets: the list grows past its room
  std::vector<ListedCaller> expected;
  for (const auto& [number, fields] : board) {
    const UserRecord record = userRecord(fields);
    expected.push_back(listCaller(static_cast<float>(number), record, computeUserRatio(record)));
    list.push_back(expected.back());
  }
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].recordNumber);
    const ListedCaller given = list[i];
    EXPECT_EQ(given.recordNumber, expected[i].recordNumber);
    EXPECT_EQ(list.recordNumber(i), expected[i].recordNumber);
    EXPECT_EQ(given.userName, expected[i].userName);
    EXPECT_EQ(given.userName.size(), userNameLength);
    EXPECT_EQ(given.securityLevel, expected[i].securityLevel);
    EXPECT_EQ(given.uploads, expected[i].uploads);
    EXPECT_EQ(given.downloads, expected[i].downloads);
    EXPECT_EQ(given.timesOn, expected[i].timesOn);
    EXPECT_EQ(given.userRatio, expected[i].userRatio);
    EXPECT_EQ(list.userRatio(i), expected[i].userRatio);
    EXPECT_EQ(given.ratioText, expected[i].ratioText);
    EXPECT_EQ(given.items, expected[i].items);
  }
}

}  // namespace
}  // namespace quotaman::testing
