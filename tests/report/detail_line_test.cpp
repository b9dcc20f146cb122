// One detail line: its items and their columns, the overflow forms that
// push the rest of the line right, names kept byte for byte, and which
// devices a line reaches under each output mode.

#include "report/detail_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/final_paper_feed.h"
#include "report/printer_pager.h"
#include "report/report_rig.h"
#include "report/report_trailer.h"
#include "support/screen_text.h"
#include "support/users_files.h"

namespace quotaman::testing {
namespace {

// 25 name bytes as a board may store them: CP437 letters, a block, a bell,
// 0xFF and NUL padding instead of blanks.
const std::string oddName =
    std::string("\x82MILE ") + "\x94" + "\x07" + "\xDB" + "\xFF" + "PAL" + std::string(12, '\0');

TEST(DetailLine, ItemsAndOverflowOnBothDevices) {
  struct Case {
    const char* name;
    float recordNumber;
    UserRecord user;
    float userRatio;
    std::string printed;  // the printer bytes
    std::string shown;    // the screen rows, trailing blanks dropped
    int cursorRow;
  };
  const std::string dora = "DORA HEMLOCK             ";
  const std::vector<Case> cases = {
      {"all fields fit: 67 columns", 12, userRecord({"DORA HEMLOCK", 20, 87, 3, 45}), 15,
       "  12  " + dora + "   3      45      20    15:1      87\r\n\r\n",
       "  12  " + dora + "   3      45      20    15:1      87", 2},
      // "%150 " takes five positions for the ratio's two: everything after
      // it stands three columns further right.
      {"ratio 150 overflows", 1, userRecord({"DORA HEMLOCK", 10, 5, 0, 150}), 150,
       "   1  " + dora + "   0     150      10    %150 :1       5\r\n\r\n",
       "   1  " + dora + "   0     150      10    %150 :1       5", 2},
      {"negative values that fit", 2, userRecord({"DORA HEMLOCK", 10, -15, -5, 12}), -3,
       "   2  " + dora + "  -5      12      10    -3:1     -15\r\n\r\n",
       "   2  " + dora + "  -5      12      10    -3:1     -15", 2},
      {"negative values that overflow", 9999, userRecord({"DORA HEMLOCK", 255, 0, 4, -1000}), -250,
       "9999  " + dora + "   4    %-1000      255    %-250 :1       0\r\n\r\n",
       "9999  " + dora + "   4    %-1000      255    %-250 :1       0", 2},
      // Exactly 80 columns: the last character ends the line at once, so the
      // line end that follows makes an empty line on both devices.
      {"line of exactly 80", 3, userRecord({"DORA HEMLOCK", 10, -32768, -1, -32768}), 32768,
       "   3  " + dora + "  -1    %-32768       10    %32768 :1    %-32768 \r\n\r\n\r\n",
       "   3  " + dora + "  -1    %-32768       10    %32768 :1    %-32768", 3},
      // The calls would end in column 81: the item starts a new line, whole.
      {"last item carried over", 4, userRecord({"DORA HEMLOCK", 10, -32768, 0, -32768}), -32768,
       "   4  " + dora + "   0    %-32768       10    %-32768 :1    \r\n%-32768 \r\n\r\n",
       "   4  " + dora + "   0    %-32768       10    %-32768 :1\n%-32768", 3},
      {"name bytes unchanged", 5, userRecord({oddName, 10, 1, 1, 20}), 20,
       "   5  " + oddName + "   1      20      10    20:1       1\r\n\r\n",
       "   5  " + oddName + "   1      20      10    20:1       1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig("B");
    // As right after the headers of a sheet and a page.
    rig.counters.printerLine = 8;
    rig.counters.screenLine = 1;
    DetailLine(rig.output, c.recordNumber, c.user, c.userRatio);

    EXPECT_EQ(rig.devices.printed(), c.printed);
    EXPECT_EQ(screenText(rig.devices.console.screen()), c.shown);
    EXPECT_EQ(rig.devices.console.screen().cursorRow(), c.cursorRow);
    EXPECT_EQ(rig.devices.console.screen().cursorColumn(), 1);
    // The counters count detail lines, not the rows the line took.
    EXPECT_EQ(rig.counters.printerLine, 10);
    EXPECT_EQ(rig.counters.screenLine, 2);
  }
}

TEST(DetailLine, OutputModeChoosesDevices) {
  struct Case {
    const char* letter;
    bool printer;
    bool screen;
  };
  const Case cases[] = {{"P", true, false}, {"p", true, false}, {"S", false, true},
                        {"s", false, true}, {"B", true, true},  {"b", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    ReportRig rig(c.letter);
    if (c.screen) {
      rig.devices.keyboard.typeLine("").typeLine("");  // page 2, then the trailer
    }
    PrinterPager::firstHeader(rig.output);
    for (int n = 1; n <= 20; ++n) {
      DetailLine(rig.output, static_cast<float>(n), userRecord({"ROWAN TEASEL", 20, 3, 1, 40}), 40);
    }
    ReportTrailer(rig.output, 20);
    FinalPaperFeed(rig.output);

    // screenLine counts every detail line, shown or not: 20 from 0 without
    // the screen; with it, 1 + the 5 lines on page 2.
    EXPECT_EQ(rig.counters.screenLine, c.screen ? 6 : 20);
    EXPECT_EQ(rig.counters.screenPage, c.screen ? 2 : 0);
    if (c.printer) {
      // 20 lines fit on the first sheet; header, 40 lines, count, feed.
      EXPECT_EQ(printerLines(rig.devices.printed()).size(), 132u);
      EXPECT_EQ(rig.counters.printerLine, 49);
    } else {
      EXPECT_EQ(rig.devices.printer.sends(), 0);
      EXPECT_EQ(rig.counters.printerLine, 0);
    }
    if (c.screen) {
      EXPECT_EQ(rig.devices.keyboard.keysLeft(), 0u);
    } else {
      EXPECT_EQ(rig.devices.console.screen().revision(), 0u) << "the screen was touched";
      EXPECT_EQ(rig.devices.keyboard.waits(), 0);
    }
  }
}

TEST(DetailLine, PrinterGetsTheLineBeforeTheScreenWaits) {
  ReportRig rig("B");
  PrinterPager::firstHeader(rig.output);
  auto show = [&](int n) {
    DetailLine(rig.output, static_cast<float>(n), userRecord({"ROWAN TEASEL", 20, 3, 1, 40}), 40);
  };
  for (int n = 1; n <= 15; ++n) {
    show(n);
  }
  // The screen's wait for page 2 ends the program there.
  rig.devices.keyboard.pressBreak();
  EXPECT_EQ(exitStatusOf([&] { show(16); }), exitCompleted);

  const std::vector<std::string> lines = printerLines(rig.devices.printed());
  ASSERT_EQ(lines.size(), 8u + 2u * 16u);
  EXPECT_EQ(lines[8 + 2 * 15].substr(0, 4), "  16");
  EXPECT_EQ(rowText(rig.devices.console.screen(), 22).substr(0, 4), "  15");
}

}  // namespace
}  // namespace quotaman::testing
