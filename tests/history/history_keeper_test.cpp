// The history beside the run: told every record and the list, it has the
// run kept under the board and the report's settings, dated by one reading
// of the clock, and writes the report's files with the marks it got, also
// when the run could not be kept.
#include "history/history_keeper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_files/csv_listing.h"
#include "report_files/listing_samples.h"
#include "support/fake_devices.h"

namespace quotaman::testing {
namespace {

// Each case fixes what the keeping callback returns, so no history file is opened; the keeper is
// judged by what it hands that callback and by what it does with the outcome.
TEST(HistoryKeeper, KeepsTheRunThenWritesTheFilesWithItsMarks) {
  struct Case {
    const char* name;
    HistoryOutcome outcome;
  };
  // An outcome is the marks and an optional failure, and the two are independent: the second case
  // has both, so its marks must still reach the files though the run was not kept.
  const std::vector<Case> cases = {
      {"kept",
       {{HistoryState::Compared,
         "2001-07-03T09:30:00+00:00",
         {{"2001-07-04T09:30:00+00:00", 1, true}},
         {}},
        std::nullopt}},
      {"compared but not kept",
       {{HistoryState::Compared,
         "2001-07-03T09:30:00+00:00",
         {{"2001-07-04T09:30:00+00:00", 1, true}},
         {}},
        "history 'h.db': attempt to write a readonly database"}},
      {"unread", {ListingMarks{}, "history 'h.db': file is not a database"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedClock clock;
    clock.set(2001, 7, 4, 9, 30, 0);
    std::vector<std::string> written;
    ReportFiles files({{ReportFileKind::Csv, "callers.csv"}}, clock,
                      [&](const ReportFileRequest&, const FileBytes& bytes) {
                        // The bytes come through a callback in pieces, so they are joined first;
                        // written then counts files, not pieces.
                        std::string text;
                        bytes([&text](std::string_view piece) {
                          text += piece;
                          return true;
                        });
                        written.push_back(text);
                        return std::optional<std::string>();
                      });
    RunKey keptKey;
    std::string keptWhen;
    std::optional<std::string_view> nameOfSecond;
    HistoryKeeper keeper(
        "/srv/bbs", clock,
        [&](const RunKey& key, const std::string& dateTime, const ReportListing&,
            const ScannedNames& names) {
          keptKey = key;
          keptWhen = dateTime;
          // This is a view, not a copy, and it is read after scanEnded returns, so the name's
          // storage must outlive this callback.
          nameOfSecond = names.at(2);
          return c.outcome;
        },
        &files);
    ASSERT_TRUE(keeper.wantsEveryRecord());
    const ReportListing listing = listingOf({{3, {"MAGDA FIZZLEWICK", 10, 12, 0, 45}}});
    for (int number = 1; number <= 3; ++number) {
      keeper.recordScanned(number, userRecord({"CALLER " + std::to_string(number), 10, 1, 1, 1}));
    }
    // Until scanEnded has run there are no marks to give, even with all three records told.
    EXPECT_FALSE(keeper.marks());
    keeper.scanEnded(listing);

    EXPECT_EQ(keptKey, (RunKey{"/srv/bbs", "violators", 10, 10, 20}));
    // The first 19 characters are the date, the T and the time; what follows depends on the local
    // zone.
    EXPECT_EQ(keptWhen.substr(0, 19), "2001-07-04T09:30:00");
    ASSERT_TRUE(nameOfSecond);
    EXPECT_EQ(nameOfSecond->substr(0, 8), "CALLER 2");
    ASSERT_TRUE(keeper.marks());
    EXPECT_EQ(keeper.failure(), c.outcome.failure);
    ASSERT_EQ(written.size(), 1u);
    // In the unread case these are default marks, and the file is written with them all the same.
    EXPECT_EQ(written[0], csvListing(listing, &c.outcome.marks));
    EXPECT_EQ(keeper.quietLines(),
              historyLines(listing, c.outcome.marks, HistoryLinesFor::QuietText));
  }
}

}  // namespace
}  // namespace quotaman::testing
