// The comparison of a report's list with the last earlier run's: each case
// is a small board before and after, both run through the real selection
// (the violators above 10:1), and who is new, kept, left, gone from USERS.
#include "history/listing_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/record_scanner.h"
#include "support/board_names.h"
#include "support/users_files.h"

namespace quotaman::testing {
namespace {

using Board = std::vector<UserFields>;

// Record n of the board is the board's n-th line.
ReportListing listingOfBoard(const Board& board) {
  ReportListing listing{1, "", 10, 10, 20, {}, static_cast<int>(board.size())};
  ReportSettings settings;
  settings.ratioLimit = 10;
  settings.lowLevel = 10;
  settings.newLevel = 20;
  for (std::size_t i = 0; i < board.size(); ++i) {
    const UserRecord record = userRecord(board[i]);
    const float ratio = computeUserRatio(record);
    if (isSelected(1, record, ratio, settings)) {
      listing.callers.push_back(listCaller(static_cast<float>(i + 1), record, ratio));
    }
  }
  return listing;
}

// The run kept of a board, as a run three runs ago first listed everybody.
// The earlier list last first, as a file may give it.
KeptRun keptRunOf(const Board& board, const std::string& dateTime) {
  const ReportListing listing = listingOfBoard(board);
  KeptRun run{dateTime, {}};
  for (std::size_t i = listing.callers.size(); i-- > 0;) {
    const ListedCaller caller = listing.callers[i];
    run.callers.push_back({caller.recordNumber,
                           caller.userName,
                           board[static_cast<std::size_t>(caller.recordNumber - 1)],
                           {"2027-01-01T05:30:00+01:00", 3, false}});
  }
  return run;
}

std::string trimmed(const std::string& name) {
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

const UserFields ada{"ADA LEECHWORTH", 20, 5, 1, 50};      // 50:1
const UserFields bob{"BOB UPLOADSALOT", 20, 5, 10, 10};    // 1:1
const UserFields cyd{"CYD GRABBER", 30, 9, 2, 40};         // 20:1
const UserFields dee{"DEE NEWCOMER", 10, 1, 0, 30};        // 30:1
const UserFields mended{"CYD GRABBER", 30, 9, 20, 40};     // 2:1, the same caller
const UserFields renamed{"CYD GRABBER SR", 30, 9, 2, 40};  // record 3 renamed
const UserFields reused{"EVE FRESHFACE", 10, 1, 0, 45};    // record 3 given to a new caller

struct Expected {
  std::vector<std::string> newCallers;   // by name, in the listing's order
  std::vector<std::string> keptCallers;  // listed before and now
  std::vector<std::string> leftInUsers;
  std::vector<std::string> leftGone;
};

TEST(ListingHistory, NewKeptLeftRenamedAndReusedOnSmallBoards) {
  struct Case {
    const char* name;
    Board before;
    Board after;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"the same board: everybody kept",
       {ada, bob, cyd},
       {ada, bob, cyd},
       {{}, {"ADA LEECHWORTH", "CYD GRABBER"}, {}, {}}},
      {"a new caller at the end",
       {ada, bob, cyd},
       {ada, bob, cyd, dee},
       {{"DEE NEWCOMER"}, {"ADA LEECHWORTH", "CYD GRABBER"}, {}, {}}},
      {"a caller who mended the ratio left, in USERS",
       {ada, bob, cyd},
       {ada, bob, mended},
       {{}, {"ADA LEECHWORTH"}, {"CYD GRABBER"}, {}}},
      {"a renamed caller is a new caller, the old name gone",
       {ada, bob, cyd},
       {ada, bob, renamed},
       {{"CYD GRABBER SR"}, {"ADA LEECHWORTH"}, {}, {"CYD GRABBER"}}},
      {"a reused record is a new caller, the old one gone",
       {ada, bob, cyd},
       {ada, bob, reused},
       {{"EVE FRESHFACE"}, {"ADA LEECHWORTH"}, {}, {"CYD GRABBER"}}},
      {"a shorter file: the caller past its end gone",
       {ada, bob, cyd},
       {ada, bob},
       {{}, {"ADA LEECHWORTH"}, {}, {"CYD GRABBER"}}},
      {"a caller who moved to another record is new there",
       {ada, bob, cyd},
       {ada, cyd, bob},
       {{"CYD GRABBER"}, {"ADA LEECHWORTH"}, {}, {"CYD GRABBER"}}},
      {"an empty list now: all left",
       {ada, bob, cyd},
       {bob, bob, mended},
       {{}, {}, {"CYD GRABBER"}, {"ADA LEECHWORTH"}}},
      {"an empty list before: all new",
       {bob},
       {ada, bob, cyd},
       {{"ADA LEECHWORTH", "CYD GRABBER"}, {}, {}, {}}},
  };
  const std::string now = "2027-01-04T05:30:00+01:00";
  const std::string before = "2027-01-03T05:30:00+01:00";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportListing listing = listingOfBoard(c.after);
    const ListingMarks marks =
        compareWithPrevious(keptRunOf(c.before, before), listing, namesOfBoard(c.after), now);
    EXPECT_EQ(marks.state, HistoryState::Compared);
    EXPECT_EQ(marks.previousRun, before);
    ASSERT_EQ(marks.callers.size(), listing.callers.size());
    Expected got;
    for (std::size_t i = 0; i < listing.callers.size(); ++i) {
      const std::string name = trimmed(listing.callers[i].userName);
      const CallerMark& mark = marks.callers[i];
      if (mark.isNew) {
        got.newCallers.push_back(name);
        // New since this run, on the list for this one run.
        EXPECT_EQ(mark.firstListed, now) << name;
        EXPECT_EQ(mark.runsListed, 1) << name;
      } else {
        got.keptCallers.push_back(name);
        // Since the first run of the unbroken line, one run more.
        EXPECT_EQ(mark.firstListed, "2027-01-01T05:30:00+01:00") << name;
        EXPECT_EQ(mark.runsListed, 4) << name;
      }
    }
    for (const LeftCaller& left : marks.left) {
      (left.inUsers ? got.leftInUsers : got.leftGone).push_back(trimmed(left.caller.userName));
      // Left as the earlier run listed them, with that run's mark.
      EXPECT_EQ(left.mark.runsListed, 3);
    }
    EXPECT_EQ(got.newCallers, c.expected.newCallers);
    EXPECT_EQ(got.keptCallers, c.expected.keptCallers);
    EXPECT_EQ(got.leftInUsers, c.expected.leftInUsers);
    EXPECT_EQ(got.leftGone, c.expected.leftGone);
  }
}

TEST(ListingHistory, TheFirstRunKeptMarksNobody) {
  const Board board{ada, bob, cyd};
  const ListingMarks marks = compareWithPrevious(std::nullopt, listingOfBoard(board),
                                                 namesOfBoard(board), "2027-01-04T05:30:00Z");
  EXPECT_EQ(marks.state, HistoryState::FirstRun);
  EXPECT_TRUE(marks.previousRun.empty());
  EXPECT_TRUE(marks.left.empty());
  ASSERT_EQ(marks.callers.size(), 2u);
  for (const CallerMark& mark : marks.callers) {
    EXPECT_EQ(mark, (CallerMark{"2027-01-04T05:30:00Z", 1, false}));
  }
}

TEST(ListingHistory, TheLeftAreInRecordOrderAndTheirDetailLineAsPrinted) {
  // A kept caller made back from the fields a run keeps prints the detail
  // line the report printed, the stored name's NULs and all.
  UserFields nulName{std::string("NUL NAME") + std::string(3, '\0'), 30, 7, 0, 99};
  const UserRecord record = userRecord(nulName);
  const ListedCaller printed = listCaller(42, record, computeUserRatio(record));
  const ListedCaller kept = listedCallerOf(42, record.userName(), {"", 30, 7, 0, 99});
  EXPECT_EQ(kept.detailText(), printed.detailText());
  EXPECT_EQ(kept.userName, printed.userName);
  EXPECT_TRUE(sameCaller(kept, printed));

  KeptRun run{"2027-01-03T05:30:00Z", {}};
  for (const int number : {9, 2, 5}) {
    run.callers.push_back({number, std::string(record.userName()), {"", 30, 7, 0, 99}, {}});
  }
  const ListingMarks marks = compareWithPrevious(run, ReportListing{}, ScannedNames{}, "now");
  ASSERT_EQ(marks.left.size(), 3u);
  EXPECT_EQ(marks.left[0].caller.recordNumber, 2);
  EXPECT_EQ(marks.left[1].caller.recordNumber, 5);
  EXPECT_EQ(marks.left[2].caller.recordNumber, 9);
  EXPECT_EQ(marks.left[2].caller.detailText(), printed.detailText().replace(0, 4, "   9"));
}

TEST(ScannedNames, TheNameOfEachRecordReadAndNoneBeyond) {
  ScannedNames names;
  EXPECT_FALSE(names.at(1));
  names.add(1, std::string("FIRST") + std::string(20, ' '));
  names.add(2, std::string("SECOND") + std::string(19, '\0'));
  ASSERT_TRUE(names.at(2));
  EXPECT_EQ(*names.at(2), std::string("SECOND") + std::string(19, '\0'));
  EXPECT_EQ(names.at(1)->substr(0, 5), "FIRST");
  EXPECT_FALSE(names.at(0));
  EXPECT_FALSE(names.at(3));
}

}  // namespace
}  // namespace quotaman::testing
