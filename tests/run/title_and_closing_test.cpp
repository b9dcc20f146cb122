/*
 * Runs the title and closing screens on a console with fake devices and checks the cells they
 * leave. The title test queues a typed line first, because the screen waits for ENTER, then looks
 * at two moments: the picture recorded during the wait and the live screen afterwards. The closing
 * test reads the live screen directly. Colours are compared as attribute bytes, background times
 * 16 plus foreground, so setColors(15, 1) gives 1 * 16 + 15 = 31.
 */
#include <gtest/gtest.h>

#include "run/closing_screen.h"
#include "run/title_screen.h"
#include "support/fake_devices.h"
#include "support/screen_text.h"

namespace quotaman {
namespace {

using testing::ConsoleRig;
using testing::rowText;

TEST(TitleScreen, EndsWithTheNameOnRow3AndThePromptOnRow24) {
  ConsoleRig rig;
  ReportSettings settings;
  settings.colorMode = true;
  rig.console.setColors(15, 1);
  // Queued before the call, since the title screen reads its line inside the constructor. The
  // typed text is echoed, so row 24 ends in "continueignored".
  rig.keyboard.typeLine("ignored");
  TitleScreen(rig.console, settings);

  const PcScreen* waiting = rig.display.lastWaitScreenWith("Press ENTER to continue");
  ASSERT_NE(waiting, nullptr);
  struct Row {
    int row;
    const char* text;
    std::uint8_t attribute;  // of the first non-blank cell
  };
  const Row rows[] = {
      {3, "                                    QUOTAMAN", 31},
      {5, "                                    Ver 2.12", 30},
      {6, "                            a LAMPLIGHT presentation", 28},
      {11, "                        For PcBoard (R) - Version 14.0", 29},
      {12, "            Run this program within the directory of your USERS file", 29},
      {24, "                           Press ENTER to continueignored", 26},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(rowText(*waiting, r.row), r.text);
    const std::string text = r.text;
    // Offsets in the text count from 0 and screen columns from 1, so text at offset 26 is looked
    // up in column 27.
    EXPECT_EQ(waiting->cell(r.row, static_cast<int>(text.find_first_not_of(' ')) + 1).attribute,
              r.attribute);
  }
  for (int row : {1, 2, 4, 7, 10, 13, 16, 18, 21, 22, 23, 25}) {
    EXPECT_EQ(rowText(*waiting, row), "") << row;
  }
  for (int row : {17, 19, 20}) {
    EXPECT_EQ(waiting->cell(row, 27).attribute, 26) << "credit line " << row;
  }
  EXPECT_EQ(rowText(*waiting, 17).find_first_not_of(' '), 26u);
  EXPECT_EQ(rowText(*waiting, 19).find_first_not_of(' '), 26u);
  // Row 20 starts at offset 33, so the cell in column 27 checked above is a blank there: the
  // indent carries the colour too.
  EXPECT_EQ(rowText(*waiting, 20).find_first_not_of(' '), 33u);

  EXPECT_EQ(testing::screenText(rig.console.screen()), "") << "cleared after ENTER";
  EXPECT_EQ(rig.console.screen().attribute(), 26) << "light green on blue stays";
}

TEST(TitleScreen, MonochromeChangesNoColor) {
  ConsoleRig rig;
  // colorMode keeps its default, which this test takes to be off.
  ReportSettings settings;
  rig.keyboard.typeLine("");
  TitleScreen(rig.console, settings);
  const PcScreen* waiting = rig.display.lastWaitScreenWith("Press ENTER to continue");
  ASSERT_NE(waiting, nullptr);
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      // An ASSERT, so the first wrong cell ends the test instead of reporting one failure per
      // cell. 7 is light grey on black.
      ASSERT_EQ(waiting->cell(row, column).attribute, 7) << row << "," << column;
    }
  }
}

TEST(ClosingScreen, TwentyOneLinesWithTheirIndentsAndColors) {
  for (bool colorMode : {true, false}) {
    SCOPED_TRACE(colorMode);
    ConsoleRig rig;
    ReportSettings settings;
    settings.colorMode = colorMode;
    // 1 * 16 + 14 = 30, the attribute expected below wherever the closing screen sets no colour of
    // its own.
    if (colorMode) rig.console.setColors(14, 1);
    ClosingScreen(rig.console, settings);
    const PcScreen& screen = rig.console.screen();
    EXPECT_EQ(rowText(screen, 3),
              "This software represents LAMPLIGHT.  If you find it useful, let");
    EXPECT_EQ(rowText(screen, 4), "us know.  Specific tailored revisions for your system can be");
    EXPECT_EQ(rowText(screen, 5), "arranged.  Donations or exchange programs ok too!");
    EXPECT_EQ(rowText(screen, 8), "Inquiry or donations can be sent to:");
    for (int row : {10, 11, 12, 19}) {
      EXPECT_EQ(rowText(screen, row).find_first_not_of(' '), 26u) << row;
    }
    EXPECT_EQ(rowText(screen, 17), "                          Brought to you by:");
    EXPECT_EQ(rowText(screen, 20).find_first_not_of(' '), 27u);
    EXPECT_EQ(rowText(screen, 21), "                     Open 24 hours  1200/2400 baud");
    EXPECT_EQ(screen.cursorRow(), 22);
    EXPECT_EQ(screen.cell(3, 1).attribute, colorMode ? 30 : 7) << "the colour in effect";
    EXPECT_EQ(screen.cell(17, 27).attribute, colorMode ? 29 : 7);
    // No text is expected on row 25, so its attribute shows the colour used for clearing.
    EXPECT_EQ(screen.cell(25, 1).attribute, colorMode ? 30 : 7)
        << "cleared in the colour in effect";
  }
}

}  // namespace
}  // namespace quotaman
