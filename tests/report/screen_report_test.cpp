// The report as the screen shows it: the page header, the prompt before
// every further page, the trailer with its wait for ENTER, and the colours.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report/detail_line.h"
#include "report/printer_pager.h"
#include "report/report_rig.h"
#include "report/report_trailer.h"
#include "report/screen_pager.h"
#include "support/screen_text.h"
#include "support/users_files.h"

namespace quotaman::testing {
namespace {

// The header rows as the screen shows them, trailing blanks dropped
// (ratio limit 10, violators report, FixedClock 12-31-1999 23:59:58).
const std::string titleRow = "                           QUOTAMAN  VERSION 2.12";
const std::string settingsRow = "Users Ratio >  10 :1      AS OF 12-31-1999, 23:59:58";
const std::string subtitleRow = "                     Download Violators Report Utility";
const std::string ruleRow =
    "_______________________________________________________________________________";
const std::string columnsRow =
    " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON";
const std::string headerRows = titleRow + "\n" + settingsRow + "\n" + subtitleRow + "\n" + ruleRow +
                               "\n\n" + columnsRow + "\n\n";

// Caller n of a report: record n, 1 upload, 50 + n downloads, level 20,
// n calls. Its expected row is laid out by printf, independently of the
// report code, in the columns of the column header.
UserRecord caller(int n) {
  return userRecord({"CALLER", 20, n, 1, 50 + n});
}
std::string callerRow(int n) {
  char row[96];
  std::snprintf(row, sizeof row, "%4d  %-25s%4d    %4d    %4d    %2d:1    %4d", n, "CALLER", 1,
                50 + n, 20, 50 + n, n);
  return row;
}
std::string callerRows(int first, int last) {
  std::string rows;
  for (int n = first; n <= last; ++n) {
    rows += callerRow(n) + "\n";
  }
  return rows;
}

void showCallers(ReportRig& rig, int first, int last) {
  for (int n = first; n <= last; ++n) {
    DetailLine(rig.output, static_cast<float>(n), caller(n), static_cast<float>(50 + n));
  }
}

// The screen is read while the program waits for a key: a Ctrl-Break
// scripted at that wait ends the program and leaves the screen as it was.
template <typename Body>
void expectEndsAtKeyWait(ReportRig& rig, Body&& body) {
  rig.devices.keyboard.pressBreak();
  EXPECT_EQ(exitStatusOf(body), exitCompleted);
}

TEST(ScreenPager, FirstPageClearsWithoutPrompt) {
  ReportRig rig("S");
  rig.devices.console.printText(OutputDevice::Screen, "reading USERS file ....");
  rig.devices.console.endLine(OutputDevice::Screen);
  showCallers(rig, 1, 1);

  EXPECT_EQ(screenText(rig.devices.console.screen()), headerRows + callerRow(1));
  EXPECT_EQ(rig.devices.console.screen().cursorRow(), 9);
  EXPECT_EQ(rig.devices.console.screen().cursorColumn(), 1);
  EXPECT_EQ(rig.devices.keyboard.waits(), 0);
  EXPECT_EQ(rig.counters.screenPage, 1);
  EXPECT_EQ(rig.counters.screenLine, 2);
}

TEST(ScreenPager, SixteenthLineWaitsForPageTwo) {
  ReportRig rig("S");
  showCallers(rig, 1, 15);
  expectEndsAtKeyWait(rig, [&] { showCallers(rig, 16, 16); });

  // The page prompt takes rows 23 and 24 under a full page, so nothing
  // scrolls. Three blanks step from column 26 to the zone at column 29,
  // where the number form's sign blank puts the digit in column 30; the
  // cursor waits after the prompt's one blank.
  const PcScreen& screen = rig.devices.console.screen();
  EXPECT_EQ(screenText(screen), headerRows + callerRows(1, 15) + "Press ENTER for page no.     2");
  EXPECT_EQ(screen.cell(23, 30).character, '2');
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 2);
  EXPECT_EQ(rig.counters.screenPage, 2);
}

TEST(ScreenPager, EnterClearsAndRepeatsHeaderOnPageTwo) {
  ReportRig rig("S");
  // What is typed before ENTER is thrown away.
  rig.devices.keyboard.typeLine("next please");
  showCallers(rig, 1, 16);

  const PcScreen& screen = rig.devices.console.screen();
  EXPECT_EQ(screenText(screen), headerRows + callerRow(16));
  EXPECT_EQ(screen.cursorRow(), 9);
  EXPECT_EQ(rig.devices.keyboard.keysLeft(), 0u);
  EXPECT_EQ(rig.counters.screenPage, 2);
  EXPECT_EQ(rig.counters.screenLine, 2);
}

TEST(ScreenPager, HeaderColors) {
  struct Case {
    const char* name;
    bool colorMode;
    int presetForeground;  // -1: the start colours
    int callers;           // 16 reaches page 2, cleared in the colour left by page 1
    std::uint8_t titleAttribute;
    std::uint8_t textAttribute;
    std::uint8_t clearedAttribute;
  };
  const Case cases[] = {
      {"colour, first page", true, -1, 1, 29, 30, 7},
      {"colour, second page", true, -1, 16, 29, 30, 30},
      {"monochrome keeps the start colours", false, -1, 16, 7, 7, 7},
      {"monochrome keeps colours set before", false, 12, 16, 28, 28, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig("S", c.colorMode);
    if (c.presetForeground >= 0) {
      rig.devices.console.setColors(c.presetForeground, 1);
    }
    rig.devices.keyboard.typeLine("");
    showCallers(rig, 1, c.callers);

    const PcScreen& screen = rig.devices.console.screen();
    for (int column = 1; column <= 79; ++column) {
      ASSERT_EQ(screen.cell(1, column).attribute, c.titleAttribute) << "title, column " << column;
      ASSERT_EQ(screen.cell(3, column).attribute, c.textAttribute) << "subtitle, column " << column;
    }
    for (int column = 1; column <= 52; ++column) {
      ASSERT_EQ(screen.cell(2, column).attribute, c.textAttribute) << "settings, column " << column;
    }
    for (int column = 1; column <= 67; ++column) {
      ASSERT_EQ(screen.cell(8, column).attribute, c.textAttribute) << "detail, column " << column;
    }
    // Cells the header does not write keep the attribute of the clear.
    EXPECT_EQ(screen.cell(1, 80).attribute, c.clearedAttribute);
    EXPECT_EQ(screen.cell(5, 1).attribute, c.clearedAttribute);
    EXPECT_EQ(screen.cell(25, 1).attribute, c.clearedAttribute);
    EXPECT_EQ(screen.attribute(), c.textAttribute);
  }
}

TEST(ReportTrailer, ScreenAtTheEnterPrompt) {
  struct Case {
    const char* name;
    int callers;
    std::string expected;
    int cursorRow;
  };
  const Case cases[] = {
      {"nothing selected: under the scan's line, no header", 0,
       "reading USERS file ....\n" + ruleRow + "\n 57  USER records scanned.\n\n" +
           "press ENTER to continue?",
       5},
      {"three lines", 3,
       headerRows + callerRows(1, 3) + ruleRow + "\n 57  USER records scanned.\n\n" +
           "press ENTER to continue?",
       14},
      // A full page leaves rows 23 and 24: the count line and the empty line
      // scroll the screen by two rows, so the title and settings rows are gone.
      {"full last page scrolls two rows", 15,
       subtitleRow + "\n" + ruleRow + "\n\n" + columnsRow + "\n\n" + callerRows(1, 15) + ruleRow +
           "\n 57  USER records scanned.\n\n" + "press ENTER to continue?",
       24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig("S");
    rig.devices.console.printText(OutputDevice::Screen, "reading USERS file ....");
    rig.devices.console.endLine(OutputDevice::Screen);
    showCallers(rig, 1, c.callers);
    expectEndsAtKeyWait(rig, [&] { ReportTrailer(rig.output, 57); });

    const PcScreen& screen = rig.devices.console.screen();
    EXPECT_EQ(screenText(screen), c.expected);
    // The question form adds "? ": the cursor waits after the blank.
    EXPECT_EQ(screen.cursorRow(), c.cursorRow);
    EXPECT_EQ(screen.cursorColumn(), 26);
  }
}

TEST(ReportTrailer, EnterIsReadAndTextIgnored) {
  ReportRig rig("S");
  showCallers(rig, 1, 3);
  rig.devices.keyboard.typeLine("anything at all");
  ReportTrailer(rig.output, 3);

  const PcScreen& screen = rig.devices.console.screen();
  EXPECT_EQ(rowText(screen, 12), " 3  USER records scanned.");
  EXPECT_EQ(rowText(screen, 14), "press ENTER to continue? anything at all");
  EXPECT_EQ(screen.cursorRow(), 15);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(rig.devices.keyboard.keysLeft(), 0u);
  EXPECT_EQ(rig.devices.printed(), "");
}

TEST(ReportTrailer, PrinterCountLineComesAfterScreenEnter) {
  ReportRig rig("B");
  PrinterPager::firstHeader(rig.output);
  showCallers(rig, 1, 2);
  const std::string beforeTrailer = rig.devices.printed();

  expectEndsAtKeyWait(rig, [&] { ReportTrailer(rig.output, 9); });
  EXPECT_EQ(rig.devices.printed(), beforeTrailer) << "printed before ENTER";

  ReportRig answered("B");
  PrinterPager::firstHeader(answered.output);
  showCallers(answered, 1, 2);
  answered.devices.keyboard.typeLine("");
  ReportTrailer(answered.output, 9);
  EXPECT_EQ(answered.devices.printed(), beforeTrailer + " 9  USER records scanned.\r\n");
  EXPECT_EQ(answered.counters.printerLine, 13);
}

}  // namespace
}  // namespace quotaman::testing
