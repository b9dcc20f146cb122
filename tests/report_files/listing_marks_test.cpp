// The files beside the report with the history's marks: the CSV's and the
// JSON's history fields and the callers who left, the bulletin's mark
// column within 79 columns and its history lines, the quiet text's lines;
// and each of them without marks exactly as before.
#include "report_files/listing_marks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report_files/bulletin.h"
#include "report_files/csv_listing.h"
#include "report_files/json_listing.h"
#include "report_files/listing_samples.h"

namespace quotaman::testing {
namespace {

// The sample report time is in 1999, so a 2026 date in an expected text can only have come from
// the marks.
const std::string before = "2026-12-20T05:30:00+01:00";
const std::string now = "2026-12-22T05:30:00+01:00";

// The order matters: a mark has no record number of its own and belongs to the caller at the same
// position, so the marks below must list MAGDA first and HORATIO second.
ReportListing twoCallers() {
  return listingOf(
      {{3, {"MAGDA FIZZLEWICK", 10, 12, 0, 45}}, {9, {"HORATIO PLINKETT", 30, 91, 15, 150}}});
}

// MAGDA new tonight, HORATIO on for three runs, GUS left (mended) and
// EBENEZER gone from USERS.
ListingMarks comparedMarks() {
  // Those who left are built through listingOf too, so that their ratio and printed items are
  // worked out in the same way as a listed caller's.
  const ReportListing gone = listingOf(
      {{12, {"GUS O'THE GRAVELPIT", 30, 17, 0, 12}}, {60, {"EBENEZER MODEMLY", 30, 94, 0, 150}}});
  // The values are the state, the time of the run compared with, one mark per listed caller, and
  // those who left. A mark is the time first listed, the number of runs and whether the caller is
  // new; the last flag of a caller who left says whether the record is still in USERS.
  return {
      HistoryState::Compared,
      before,
      {{now, 1, true}, {"2026-12-18T05:30:00+01:00", 3, false}},
      {{gone.callers[0], {before, 1, false}, true}, {gone.callers[1], {before, 2, false}, false}}};
}

ListingMarks firstRunMarks() {
  // The false flags here do not mean "not new". With nothing to compare with, the state overrides
  // them, and the writers leave the answer empty or null.
  return {HistoryState::FirstRun, "", {{now, 1, false}, {now, 1, false}}, {}};
}

TEST(ListingMarks, CsvGainsTheHistorysColumnsAndTheCallersWhoLeft) {
  struct Case {
    const char* name;
    ListingMarks marks;
    std::string expected;
  };
  // All rows keep twelve columns. A listed caller has an empty left field, and those who left
  // follow as rows of their own with that field filled. A first run still knows the date and the
  // count of 1, so only new is empty, while an unread history empties all four. ListingMarks{}
  // holds no marks for the two callers, so a writer must check the state before it takes a mark by
  // position.
  const std::vector<Case> cases = {
      {"compared", comparedMarks(),
       "recordNumber,userName,securityLevel,uploads,downloads,ratioPrinted,userRatio,timesOn,"
       "firstListed,runsListed,new,left\r\n"
       "3,MAGDA FIZZLEWICK,10,0,45,45,45,12,2026-12-22T05:30:00+01:00,1,true,\r\n"
       "9,HORATIO PLINKETT,30,15,150,10,10,91,2026-12-18T05:30:00+01:00,3,false,\r\n"
       "12,GUS O'THE GRAVELPIT,30,0,12,12,12,17,2026-12-20T05:30:00+01:00,1,false,in USERS\r\n"
       "60,EBENEZER MODEMLY,30,0,150,\"%150 \",150,94,2026-12-20T05:30:00+01:00,2,false,gone\r\n"},
      {"the first run kept: nobody new or not", firstRunMarks(),
       "recordNumber,userName,securityLevel,uploads,downloads,ratioPrinted,userRatio,timesOn,"
       "firstListed,runsListed,new,left\r\n"
       "3,MAGDA FIZZLEWICK,10,0,45,45,45,12,2026-12-22T05:30:00+01:00,1,,\r\n"
       "9,HORATIO PLINKETT,30,15,150,10,10,91,2026-12-22T05:30:00+01:00,1,,\r\n"},
      {"unread: nothing known", ListingMarks{},
       "recordNumber,userName,securityLevel,uploads,downloads,ratioPrinted,userRatio,timesOn,"
       "firstListed,runsListed,new,left\r\n"
       "3,MAGDA FIZZLEWICK,10,0,45,45,45,12,,,,\r\n"
       "9,HORATIO PLINKETT,30,15,150,10,10,91,,,,\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(csvListing(twoCallers(), &c.marks), c.expected);
  }
}

TEST(ListingMarks, JsonGainsTheHistorysFieldsAndTheCallersWhoLeft) {
  const ListingMarks marks = comparedMarks();
  // The marks go in by pointer, as null stands for a run without history, and must outlive the
  // call.
  const auto json = nlohmann::json::parse(jsonListing(twoCallers(), sampleTime(), &marks));
  EXPECT_EQ(json["history"], "compared");
  EXPECT_EQ(json["comparedWith"], before);
  EXPECT_EQ(json["callers"][0]["new"], true);
  EXPECT_EQ(json["callers"][0]["firstListed"], now);
  EXPECT_EQ(json["callers"][1]["new"], false);
  EXPECT_EQ(json["callers"][1]["runsListed"], 3);
  // Unlike the CSV, the JSON keeps those who left in an array of their own, so callers holds just
  // the people on tonight's list. The count is asserted first because the entries are indexed
  // below.
  ASSERT_EQ(json["left"].size(), 2u);
  EXPECT_EQ(json["left"][0]["userName"], "GUS O'THE GRAVELPIT");
  EXPECT_EQ(json["left"][0]["inUsers"], true);
  EXPECT_EQ(json["left"][1]["inUsers"], false);
  EXPECT_EQ(json["left"][1]["userRatio"], 150);

  const ListingMarks first = firstRunMarks();
  const auto firstJson = nlohmann::json::parse(jsonListing(twoCallers(), sampleTime(), &first));
  EXPECT_EQ(firstJson["history"], "first run");
  EXPECT_EQ(firstJson["comparedWith"], nullptr);
  // Null means not known and differs from false, which would claim that the caller had been listed
  // before. The run count beside it is known and stays a number.
  EXPECT_EQ(firstJson["callers"][0]["new"], nullptr);
  EXPECT_EQ(firstJson["callers"][0]["runsListed"], 1);
  EXPECT_TRUE(firstJson["left"].empty());

  const ListingMarks unread;
  const auto unreadJson = nlohmann::json::parse(jsonListing(twoCallers(), sampleTime(), &unread));
  EXPECT_EQ(unreadJson["history"], "unread");
  // The keys of an unread history are checked for null here, whereas a run without marks has no
  // such keys at all, as the next test shows.
  EXPECT_EQ(unreadJson["callers"][1]["firstListed"], nullptr);
  EXPECT_EQ(unreadJson["callers"][1]["runsListed"], nullptr);
}

TEST(ListingMarks, WithoutMarksTheFilesAreAsBefore) {
  const ReportListing listing = twoCallers();
  // Leaving the argument out and passing null must give the same text, so that code which knows
  // nothing of the history keeps its output.
  EXPECT_EQ(csvListing(listing, nullptr), csvListing(listing));
  EXPECT_EQ(jsonListing(listing, sampleTime(), nullptr), jsonListing(listing, sampleTime()));
  const auto json = nlohmann::json::parse(jsonListing(listing, sampleTime()));
  EXPECT_FALSE(json.contains("history"));
  EXPECT_FALSE(json.contains("left"));
  EXPECT_FALSE(json["callers"][0].contains("new"));
  EXPECT_EQ(csvListing(listing).find("firstListed"), std::string::npos);
}

// Trailing blanks are cut so that the expected lines can be written without their padding. A line
// of blanks alone becomes an empty string.
std::vector<std::string> textsOf(const std::vector<BulletinLine>& lines) {
  std::vector<std::string> texts;
  for (const BulletinLine& line : lines) {
    const std::size_t end = line.text.find_last_not_of(' ');
    texts.push_back(end == std::string::npos ? "" : line.text.substr(0, end + 1));
  }
  return texts;
}

TEST(ListingMarks, TheBulletinMarksEachCallerWithin79ColumnsAndListsWhoLeft) {
  const ListingMarks marks = comparedMarks();
  const std::vector<std::string> texts =
      textsOf(bulletinLines(twoCallers(), sampleTime(), BulletinOrder::Report, {}, &marks));
  // The history adds the SINCE column, with NEW or the short date: first listed on 2026-12-18 is
  // shown as 12-18-26. After the usual footer come the history line and the table of those who
  // left, which has no SINCE heading. There GONE marks a caller no longer in USERS, and GUS, who
  // still is, has nothing behind his times on.
  const std::vector<std::string> expected = {
      "                         Callers above the 10:1 ratio",
      "Users Ratio >  10 :1      AS OF 03-05-1999, 14:07:09",
      "",
      " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON SINCE",
      "",
      "   3  MAGDA FIZZLEWICK            0      45      10    45:1      12    NEW",
      "   9  HORATIO PLINKETT           15     150      30    10:1      91    12-18-26",
      std::string(79, '_'),
      " 60  USER records scanned.",
      "",
      "HISTORY: compared with the run of 12-20-2026, 05:30:00",
      "",
      "LEFT THE LIST SINCE THAT RUN: 2",
      " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON",
      "  12  GUS O'THE GRAVELPIT         0      12      30    12:1      17",
      "  60  EBENEZER MODEMLY            0     150      30   150:1      94    GONE",
  };
  EXPECT_EQ(texts, expected);
  for (const std::string& text : texts) {
    EXPECT_LE(text.size(), static_cast<std::size_t>(bulletinColumns)) << text;
  }
  // The mark stands under its heading.
  EXPECT_EQ(texts[6].find("12-18-26"), texts[3].find("SINCE"));
  EXPECT_EQ(texts[5].find("NEW"), texts[3].find("SINCE"));

  // Sorted by ratio, each caller keeps its own mark.
  const std::vector<std::string> byRatio =
      textsOf(bulletinLines(twoCallers(), sampleTime(), BulletinOrder::Ratio, {}, &marks));
  // By ratio MAGDA with 45:1 comes before HORATIO with 10:1, so the first caller line must end in
  // her NEW and not in his date.
  EXPECT_TRUE(byRatio[5].ends_with("150      30    10:1      91    12-18-26") == false);
  EXPECT_TRUE(byRatio[5].ends_with("NEW"));
}

TEST(ListingMarks, TheHistoryLinesSayWhatTheHistoryKnows) {
  struct Case {
    const char* name;
    ListingMarks marks;
    HistoryLinesFor form;
    std::vector<std::string> expected;
  };
  // The form decides whether the callers are listed again. A bulletin already has the marks in its
  // own column, while the quiet text needs a table with the date and the number of runs. Without a
  // comparison both that table and the part about who left fall away, leaving one line. Each block
  // starts with an empty line to set it off from the text before it.
  const std::vector<Case> cases = {
      {"the first run kept",
       firstRunMarks(),
       HistoryLinesFor::QuietText,
       {"", "HISTORY: the first run kept, nothing to compare with"}},
      {"unread",
       ListingMarks{},
       HistoryLinesFor::Bulletin,
       {"", "HISTORY: could not be read, nothing is marked"}},
      {"compared, nobody left",
       {HistoryState::Compared, before, {{now, 1, true}, {before, 2, false}}, {}},
       HistoryLinesFor::QuietText,
       {"", "HISTORY: compared with the run of 12-20-2026, 05:30:00", "",
        " NO.  USER                       SINCE               RUNS",
        "   3  MAGDA FIZZLEWICK           NEW                    1",
        "   9  HORATIO PLINKETT           12-20-2026, 05:30:00   2", "",
        "LEFT THE LIST SINCE THAT RUN: nobody"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(historyLines(twoCallers(), c.marks, c.form), c.expected);
  }
}

TEST(ListingMarks, ANamesControlBytesAreShownAsTheFormWantsThem) {
  // A bulletin shows a look-alike, the quiet text the stored byte (which its
  // writer draws as the screen does).
  const ReportListing listing = listingOf({{4, {"ARROW \x1A MAN", 30, 1, 0, 50}}});
  const ListingMarks marks{HistoryState::Compared, before, {{now, 1, true}}, {}};
  // Index 4 is the first caller: an empty line, the history line, another empty line and the
  // headings come before it.
  EXPECT_NE(historyLines(listing, marks, HistoryLinesFor::QuietText)[4].find("ARROW \x1A MAN"),
            std::string::npos);
  const std::vector<std::string> texts =
      textsOf(bulletinLines(listing, sampleTime(), BulletinOrder::Report, {}, &marks));
  // In the bulletin the same byte 0x1A has become the look-alike '>', so the raw control byte does
  // not reach a caller's terminal.
  EXPECT_NE(texts[5].find("ARROW > MAN"), std::string::npos);
}

}  // namespace
}  // namespace quotaman::testing
