// The report as the printer receives it: the bytes of whole small reports,
// the 66-line sheets kept by counting lines, and the final paper feed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/detail_line.h"
#include "report/final_paper_feed.h"
#include "report/printer_pager.h"
#include "report/report_rig.h"
#include "report/report_trailer.h"
#include "support/screen_text.h"
#include "support/users_files.h"

namespace quotaman::testing {
namespace {

// The header as printed with ratio limit 10, the violators report and the
// FixedClock's 12-31-1999 23:59:58. The fixed lines are 79 characters, the
// settings line 52.
const std::string titleLine =
    "                           QUOTAMAN  VERSION 2.12                              ";
const std::string settingsLine = "Users Ratio >  10 :1      AS OF 12-31-1999, 23:59:58";
const std::string subtitleLine =
    "                     Download Violators Report Utility                         ";
const std::string ruleLine =
    "_______________________________________________________________________________";
const std::string columnsLine =
    " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON         ";

std::string headerWith(const std::string& settings) {
  return titleLine + "\r\n" + settings + "\r\n" + subtitleLine + "\r\n" + ruleLine + "\r\n\r\n" +
         columnsLine + "\r\n\r\n";
}
const std::string header = headerWith(settingsLine);

struct Selected {
  float recordNumber;
  UserRecord user;
  float userRatio;
};

const Selected quill{12, userRecord({"SAMUEL QUILL", 20, 87, 3, 45}), 15};
const Selected bramble{40, userRecord({"OTTO BRAMBLE", 10, 5, 0, 12}), 12};
const Selected fernleaf{7, userRecord({"WANDA FERNLEAF", 10, 140, 10, 31}), 3};
const std::string quillLine = "  12  SAMUEL QUILL                3      45      20    15:1      87";
const std::string brambleLine =
    "  40  OTTO BRAMBLE                0      12      10    12:1       5";
const std::string fernleafLine =
    "   7  WANDA FERNLEAF             10      31      10     3:1     140";

// The run's report phase as the run driver orders it: first header before
// the scan, a detail line per selected record, the trailer, the feed.
void printReport(ReportRig& rig, const std::vector<Selected>& selected, float recordsScanned) {
  PrinterPager::firstHeader(rig.output);
  for (const Selected& s : selected) {
    DetailLine(rig.output, s.recordNumber, s.user, s.userRatio);
  }
  ReportTrailer(rig.output, recordsScanned);
  FinalPaperFeed(rig.output);
}

// n callers with distinct record numbers, all selected by the violators
// report with ratio limit 10.
std::vector<Selected> manyCallers(int n) {
  std::vector<Selected> selected;
  for (int i = 1; i <= n; ++i) {
    selected.push_back({static_cast<float>(i), userRecord({"CALLER", 20, i, 1, 50 + i}),
                        static_cast<float>(50 + i)});
  }
  return selected;
}

TEST(PrinterReport, SmallReportsPrintExactBytes) {
  struct Case {
    const char* name;
    float ratioLimit;
    const char* reportTitle;
    std::vector<Selected> selected;
    float recordsScanned;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // 8 header lines and the count line leave 132 - 9 = 123 for the feed.
      {"nothing selected",
       10,
       "",
       {},
       0,
       "\r\n" + header + " 0  USER records scanned.\r\n" + lineEnds(123)},
      // Two detail lines of two printer lines each: 132 - 13 = 119.
      {"two violators",
       10,
       "",
       {quill, bramble},
       57,
       "\r\n" + header + quillLine + "\r\n\r\n" + brambleLine + "\r\n\r\n" +
           " 57  USER records scanned.\r\n" + lineEnds(119)},
      // The report title stands right after ":1"; the line is then 72 long.
      {"LOW users title",
       10,
       lowUsersTitle,
       {fernleaf},
       3,
       "\r\n" +
           headerWith("Users Ratio >  10 :1    LOW USERS REPORT      AS OF 12-31-1999, 23:59:58") +
           fernleafLine + "\r\n\r\n" + " 3  USER records scanned.\r\n" + lineEnds(121)},
      // 3.3 is held as 3.299999952316284, so the settings line would be 87
      // long: its first 79 characters end in ", " and the time goes onto a
      // line of its own. printerLine still counts 8 header lines, so the
      // feed is 123 although 10 lines are on the sheet.
      {"long settings line",
       3.3f,
       newUsersTitle,
       {},
       0,
       "\r\n" + titleLine + "\r\n" +
           "Users Ratio >  3.299999952316284 :1    NEW USERS REPORT      AS OF 12-31-1999, " +
           "\r\n23:59:58\r\n" + subtitleLine + "\r\n" + ruleLine + "\r\n\r\n" + columnsLine +
           "\r\n\r\n" + " 0  USER records scanned.\r\n" + lineEnds(123)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig("P", false, c.ratioLimit);
    rig.choice.reportTitle = c.reportTitle;
    printReport(rig, c.selected, c.recordsScanned);
    EXPECT_EQ(rig.devices.printed(), c.expected);
    EXPECT_EQ(rig.devices.console.screen().revision(), 0u) << "the screen was touched";
    EXPECT_EQ(rig.devices.keyboard.waits(), 0);
  }
}

TEST(PrinterReport, TwentyEighthRecordStartsSecondSheet) {
  ReportRig rig("P");
  printReport(rig, manyCallers(28), 28);
  const std::vector<std::string> lines = printerLines(rig.devices.printed());
  // Three sheets: the report ends on the second, the feed runs out the third.
  ASSERT_EQ(lines.size(), 3u * 66u);

  const std::vector<std::string> headerRows = {
      titleLine, settingsLine, subtitleLine, ruleLine, "", columnsLine, ""};
  auto expectSheetStart = [&](std::size_t sheetStart) {
    EXPECT_EQ(lines[sheetStart], "") << "sheet row 1";
    for (std::size_t row = 0; row < headerRows.size(); ++row) {
      EXPECT_EQ(lines[sheetStart + 1 + row], headerRows[row]) << "sheet row " << row + 2;
    }
  };
  expectSheetStart(0);
  // Records 1 to 27 on rows 9 to 62 of the first sheet, each with an empty
  // row after it.
  for (int record = 1; record <= 27; ++record) {
    const std::size_t row = 8 + 2 * static_cast<std::size_t>(record - 1);
    EXPECT_EQ(lines[row].substr(0, 4), (record < 10 ? "   " : "  ") + std::to_string(record));
    EXPECT_EQ(lines[row + 1], "");
  }
  // Rows 63 to 66 are the four empty lines of the page break.
  for (std::size_t row = 62; row < 66; ++row) {
    EXPECT_EQ(lines[row], "") << "first sheet, row " << row + 1;
  }
  expectSheetStart(66);
  EXPECT_EQ(lines[66 + 8].substr(0, 4), "  28");
  EXPECT_EQ(lines[66 + 9], "");
  EXPECT_EQ(lines[66 + 10], " 28  USER records scanned.");
  EXPECT_EQ(rig.counters.printerLine, 11);
}

TEST(PrinterReport, FeedRunsPaperToTopOfSheetAfterNext) {
  struct Case {
    const char* name;
    int selected;
    float printerLineBeforeFeed;
    int feedLines;
  };
  const Case cases[] = {
      {"nothing selected: count line on row 9", 0, 9, 123},
      {"27 selected: count line on row 63 of a full sheet", 27, 63, 69},
      {"28 selected: count line on row 11 of the second sheet", 28, 11, 121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig("P");
    PrinterPager::firstHeader(rig.output);
    for (const Selected& s : manyCallers(c.selected)) {
      DetailLine(rig.output, s.recordNumber, s.user, s.userRatio);
    }
    ReportTrailer(rig.output, 100);
    EXPECT_EQ(rig.counters.printerLine, c.printerLineBeforeFeed);

    const std::string beforeFeed = rig.devices.printed();
    FinalPaperFeed(rig.output);
    EXPECT_EQ(rig.devices.printed(), beforeFeed + lineEnds(c.feedLines));
  }
}

TEST(PrinterPager, PageBreakFillsTheSheetToLine66) {
  struct Case {
    const char* name;
    float printerLine;
    int fillLines;
  };
  const Case cases[] = {
      {"after 27 detail lines", 62, 4},
      {"one line left", 65, 1},
      {"sheet exactly full", 66, 0},
      {"count already past the sheet", 70, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig("P");
    rig.counters.printerLine = c.printerLine;
    PrinterPager::pageBreak(rig.output);
    // The fill, the empty first row of the new sheet and the header; no
    // form feed and no other control character.
    EXPECT_EQ(rig.devices.printed(), lineEnds(c.fillLines) + "\r\n" + header);
    EXPECT_EQ(rig.counters.printerLine, 8);
  }
}

TEST(PrinterPager, FirstHeaderOnlyWhenPrinterInUse) {
  struct Case {
    const char* letter;
    bool printed;
  };
  const Case cases[] = {{"P", true}, {"p", true},  {"B", true},
                        {"b", true}, {"S", false}, {"s", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    ReportRig rig(c.letter);
    PrinterPager::firstHeader(rig.output);
    EXPECT_EQ(rig.devices.printed(), c.printed ? "\r\n" + header : "");
    EXPECT_EQ(rig.counters.printerLine, c.printed ? 8 : 0);
  }
}

TEST(ReportHeader, EachHeaderShowsTheClockWhenItIsPrinted) {
  // Both outputs, the clock moved on before each new header: the first
  // sheet before the scan, screen page 1 with the first line, page 2 with
  // the 16th, the second sheet with the 28th.
  ReportRig rig("B");
  rig.devices.keyboard.typeLine("");  // ENTER for page 2
  auto settingsAt = [](const std::string& dateAndTime) {
    return "Users Ratio >  10 :1      AS OF " + dateAndTime;
  };
  const std::vector<Selected> selected = manyCallers(28);
  auto show = [&](int first, int last) {
    for (int n = first; n <= last; ++n) {
      const Selected& s = selected[static_cast<std::size_t>(n - 1)];
      DetailLine(rig.output, s.recordNumber, s.user, s.userRatio);
    }
  };
  PrinterPager::firstHeader(rig.output);
  rig.devices.clock.set(1999, 12, 31, 23, 59, 59);
  show(1, 15);
  rig.devices.clock.set(2000, 1, 1, 0, 0, 0);
  show(16, 27);
  rig.devices.clock.set(2000, 1, 1, 0, 1, 30);
  show(28, 28);

  const std::vector<std::string> lines = printerLines(rig.devices.printed());
  ASSERT_GT(lines.size(), 66u + 2u);
  EXPECT_EQ(lines[2], settingsAt("12-31-1999, 23:59:58")) << "first sheet";
  EXPECT_EQ(lines[66 + 2], settingsAt("01-01-2000, 00:01:30")) << "second sheet";

  const PcScreen* pageOne = rig.devices.display.lastWaitScreenWith("Press ENTER for page no.");
  ASSERT_NE(pageOne, nullptr);
  EXPECT_EQ(rowText(*pageOne, 2), settingsAt("12-31-1999, 23:59:59")) << "screen page 1";
  EXPECT_EQ(rowText(rig.devices.console.screen(), 2), settingsAt("01-01-2000, 00:00:00"))
      << "screen page 2";
}

TEST(PrinterReport, UncountedSettingsLineLowersEachLaterSheetHeader) {
  // With the settings line taking two printer lines every header is one
  // line longer than printerLine counts, so the second sheet's page break
  // comes one line late and its header starts on row 3 instead of row 2.
  ReportRig rig("P", false, 3.3f);
  rig.choice.reportTitle = lowUsersTitle;
  printReport(rig, manyCallers(28), 28);
  const std::vector<std::string> lines = printerLines(rig.devices.printed());
  ASSERT_GT(lines.size(), 70u);
  EXPECT_EQ(lines[1], titleLine);
  EXPECT_EQ(lines[66], "") << "second sheet, row 1";
  EXPECT_EQ(lines[67], "") << "second sheet, row 2";
  EXPECT_EQ(lines[68], titleLine) << "second sheet, row 3";
  EXPECT_EQ(lines[70], "23:59:58");
}

}  // namespace
}  // namespace quotaman::testing
