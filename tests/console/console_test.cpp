#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_devices.h"
#include "support/screen_text.h"

namespace quotaman {
namespace {

using testing::ConsoleRig;
using testing::exitStatusOf;
using testing::rowText;
using testing::runErrorOf;
using testing::screenText;

constexpr auto Screen = OutputDevice::Screen;
constexpr auto Printer = OutputDevice::Printer;

// ---- Line-width rule on the screen -----------------------------------------

TEST(ConsoleScreen, LineWidthRuleAndTheWrapAtColumn80) {
  struct Case {
    const char* name;
    int startColumn;  // where the cursor stands before the item
    int length;       // of the item, then an end of line
    int rowOfItem;    // row the item begins on
    int rowAfter;     // cursor row after the end of line
  };
  const Case cases[] = {
      {"80 from column 1 leaves an empty row under it", 1, 80, 1, 3},
      {"79 from column 1 does not", 1, 79, 1, 2},
      {"81 from column 1 begins after an empty row", 1, 81, 2, 4},
      {"a fitting item stays on the row", 41, 40, 1, 3},
      {"one too long starts the next row whole", 42, 40, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.console.printText(Screen, std::string(static_cast<std::size_t>(c.startColumn - 1), '.'));
    rig.console.printText(Screen, std::string(static_cast<std::size_t>(c.length), 'x'));
    rig.console.endLine(Screen);
    const int itemColumn = c.rowOfItem == 1 ? c.startColumn : 1;
    EXPECT_EQ(rig.console.screen().cell(c.rowOfItem, itemColumn).character, 'x');
    EXPECT_EQ(rig.console.screen().cursorRow(), c.rowAfter);
    EXPECT_EQ(rig.console.screen().cursorColumn(), 1);
  }
}

TEST(ConsoleScreen, ItemsFollowOneAnotherWithOnlyTheBlanksOfTheNumberForm) {
  ConsoleRig rig;
  rig.console.printText(Screen, "Users Ratio > ");
  rig.console.printNumber(Screen, 10);
  rig.console.printText(Screen, ":1");
  EXPECT_EQ(rowText(rig.console.screen(), 1), "Users Ratio >  10 :1");
}

TEST(ConsoleScreen, FieldsAndTheirOverflowPushTheLineRight) {
  ConsoleRig rig;
  rig.console.printField(Screen, "##", 150);
  rig.console.printText(Screen, "|");
  rig.console.printField(Screen, "####", -1000);
  rig.console.printText(Screen, "|");
  rig.console.printField(Screen, "####", 42);
  EXPECT_EQ(rowText(rig.console.screen(), 1), "%150 |%-1000 |  42");
}

TEST(ConsoleScreen, PrintZones) {
  struct Case {
    const char* name;
    int column;
    int rowAfter;
    int columnAfter;
  };
  const Case cases[] = {
      {"from column 1 to 15", 1, 1, 15},      {"from column 26 to 29 with three blanks", 26, 1, 29},
      {"from column 29 to 43", 29, 1, 43},    {"from column 56 to 57", 56, 1, 57},
      {"from column 57 a new row", 57, 2, 1}, {"from column 80 a new row", 80, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.console.printText(Screen, std::string(static_cast<std::size_t>(c.column - 1), '.'));
    rig.console.nextZone();
    EXPECT_EQ(rig.console.screen().cursorRow(), c.rowAfter);
    EXPECT_EQ(rig.console.screen().cursorColumn(), c.columnAfter);
  }
}

TEST(ConsoleScreen, ZoneAfterThePagePromptWritesThreeBlanks) {
  ConsoleRig rig;
  rig.console.setColors(14, 1);
  rig.console.printText(Screen, "Press ENTER for page no. ");
  rig.console.nextZone();
  rig.console.printNumber(Screen, 2);
  EXPECT_EQ(rowText(rig.console.screen(), 1), "Press ENTER for page no.     2");
  EXPECT_EQ(rig.console.screen().cell(1, 30).character, '2');
  EXPECT_EQ(rig.console.screen().cell(1, 27).attribute, 30) << "zone blanks are written";
}

TEST(ConsoleScreen, Row25StaysBlankWhileTheWindowScrolls) {
  ConsoleRig rig;
  rig.console.setColors(15, 1);
  rig.console.clearScreen();
  for (int line = 1; line <= 40; ++line) {
    rig.console.printText(Screen, "line " + std::to_string(line));
    rig.console.endLine(Screen);
  }
  EXPECT_EQ(rowText(rig.console.screen(), 23), "line 40");
  EXPECT_EQ(rowText(rig.console.screen(), 25), "");
  EXPECT_EQ(rig.console.screen().cell(25, 1).attribute, 31);
}

// ---- Colours ---------------------------------------------------------------

TEST(ConsoleColors, ForegroundAndBackgroundMakeTheAttribute) {
  struct Case {
    int foreground, background, attribute;
  };
  const Case cases[] = {{7, 0, 7},   {15, 1, 31}, {14, 1, 30},  {13, 1, 29},  {12, 1, 28},
                        {10, 1, 26}, {7, 9, 23},  {16, 0, 128}, {31, 15, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background));
    ConsoleRig rig;
    rig.console.setColors(c.foreground, c.background);
    rig.console.printText(Screen, "x");
    EXPECT_EQ(rig.console.screen().cell(1, 1).attribute, c.attribute);
    EXPECT_EQ(rig.console.screen().cell(1, 2).attribute, startAttribute)
        << "colours never recolour what is on the screen";
  }
}

TEST(ConsoleColors, OutOfRangeColoursRaiseError5) {
  for (auto [foreground, background] : {std::pair{32, 0}, {0, 16}, {-1, 0}}) {
    ConsoleRig rig;
    EXPECT_EQ(runErrorOf([&, f = foreground, b = background] { rig.console.setColors(f, b); }), 5)
        << foreground << "," << background;
  }
}

// ---- Tones -----------------------------------------------------------------

TEST(ConsoleTones, PitchIsTheTimerDividerAndDurationIsInThirtySecondTicks) {
  struct Case {
    const char* name;
    double frequencyHz, ticks;
    Tone expected;
  };
  const Case cases[] = {
      {"the burst's half tick is 16 units", 1000, 0.5, {1193, 16}},
      {"lowest frequency", 37, 1, {32248, 32}},
      {"highest burst frequency", 2037, 0.5, {585, 16}},
      {"a zero duration still plays one unit", 440, 0, {2711, 1}},
      {"units round half to even: 0.515625 ticks is 16.5 units", 440, 0.515625, {2711, 16}},
      {"units round half to even: 0.546875 ticks is 17.5 units", 440, 0.546875, {2711, 18}},
      {"the longest tone, 2^26 ticks, is 2^31 units", 440, 67108864, {2711, 2147483648}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.console.tone(c.frequencyHz, c.ticks);
    ASSERT_EQ(rig.tones.tones().size(), 1u);
    EXPECT_EQ(rig.tones.tones()[0], c.expected);
  }
}

TEST(ConsoleTones, BeepIsDivider1492ForFourAndAHalfTicks) {
  ConsoleRig rig;
  rig.console.beep();
  rig.console.beep();
  ASSERT_EQ(rig.tones.tones().size(), 2u);
  EXPECT_EQ(rig.tones.tones()[0], (Tone{1492, 144}));
  EXPECT_NEAR(rig.tones.tones()[0].frequencyHz(), 799.7, 0.05);
  // Two beeps in a row sound as one tone: the queue ends after 288 units.
  rig.tones.drain();
  EXPECT_DOUBLE_EQ(rig.tones.nowUnits(), 288);
  EXPECT_NEAR(288 * unitSeconds, 0.494, 0.001);
}

TEST(ConsoleTones, HandingOverWaitsOnlyWith32TonesWaiting) {
  ConsoleRig rig;
  for (int i = 0; i < 33; ++i) {
    rig.console.tone(1000, 0.5);  // the first plays, 32 wait
  }
  EXPECT_EQ(rig.tones.fullQueueWaits(), 0);
  rig.console.tone(1000, 0.5);
  EXPECT_EQ(rig.tones.fullQueueWaits(), 1);
  EXPECT_DOUBLE_EQ(rig.tones.nowUnits(), 16) << "waited for the first tone to end";
}

TEST(ConsoleTones, OutOfRangeTonesRaiseError5) {
  for (auto [frequency, ticks] : {std::pair{36.9, 1.0}, {440.0, -0.1}, {440.0, 67108864.5}}) {
    ConsoleRig rig;
    EXPECT_EQ(runErrorOf([&, f = frequency, t = ticks] { rig.console.tone(f, t); }), 5)
        << frequency << " Hz for " << ticks << " ticks";
  }
}

// ---- Date and time ---------------------------------------------------------

TEST(ConsoleClock, DateAndTimeTexts) {
  ConsoleRig rig;
  EXPECT_EQ(rig.console.dateText(), "12-31-1999");
  EXPECT_EQ(rig.console.timeText(), "23:59:58");
  rig.clock.set(2000, 1, 1, 0, 0, 0);
  EXPECT_EQ(rig.console.dateText(), "01-01-2000");
  rig.clock.set(2026, 3, 5, 14, 7, 9);
  EXPECT_EQ(rig.console.dateText(), "03-05-2026");
  EXPECT_EQ(rig.console.timeText(), "14:07:09");
}

// ---- Printer ---------------------------------------------------------------

TEST(ConsolePrinter, LinesEndInCrLfAndTheWidthRuleBreaksThem) {
  struct Case {
    const char* name;
    std::vector<std::string> items;  // then one end of line
    std::string bytes;
  };
  const std::string s79(79, 'x'), s80(80, 'x'), s40(40, 'y');
  const Case cases[] = {
      {"an empty line", {}, "\r\n"},
      {"79 characters", {s79}, s79 + "\r\n"},
      {"80 characters are followed by an empty line", {s80}, s80 + "\r\n\r\n"},
      {"an item that does not fit starts a new line", {s79, "ab"}, s79 + "\r\nab\r\n"},
      {"81 characters from column 0 begin after an empty line",
       {s80 + "z"},
       "\r\n" + s80 + "\r\nz\r\n"},
      {"two halves make one full line", {s40, s40}, s40 + s40 + "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    for (const std::string& item : c.items) rig.console.printText(Printer, item);
    rig.console.endLine(Printer);
    EXPECT_EQ(rig.printer.bytes(), c.bytes);
    EXPECT_EQ(rig.console.printerColumn(), 0);
  }
}

TEST(ConsolePrinter, NameBytesGoOutUnchangedAndNothingReachesTheScreen) {
  ConsoleRig rig;
  const std::string name("\x01\x1b[31m\xb0\xff\0end", 10);
  rig.console.printText(Printer, name);
  rig.console.printNumber(Printer, -3);
  EXPECT_EQ(rig.printer.bytes(), name + "-3 ");
  EXPECT_EQ(screenText(rig.console.screen()), "");
}

TEST(ConsolePrinter, FailuresRaiseTheirNumbersAndAbandonTheRestOfTheItem) {
  struct Case {
    PrinterStatus status;
    int number;
  };
  for (const Case& c : {Case{PrinterStatus::OutOfPaper, 27}, Case{PrinterStatus::IoError, 57},
                        Case{PrinterStatus::TimeOut, 24}}) {
    SCOPED_TRACE(c.number);
    ConsoleRig rig;
    rig.printer.failAfter(7, c.status);
    rig.console.printText(Printer, "first");
    rig.console.endLine(Printer);
    EXPECT_EQ(runErrorOf([&] { rig.console.printText(Printer, "second"); }), c.number);
    EXPECT_EQ(rig.printer.bytes(), "first\r\n") << "what was printed stays printed";
  }
}

TEST(ConsolePrinter, PrinterWidthIsSetForLpt1Only) {
  ConsoleRig rig;
  rig.console.setPrinterWidth("LPT2:", 10);
  rig.console.printText(Printer, std::string(20, 'x'));
  EXPECT_EQ(rig.printer.bytes(), std::string(20, 'x')) << "LPT1 kept its width of 80";
  rig.console.setPrinterWidth("LPT1:", 80);
  EXPECT_EQ(rig.printer.sends(), 1) << "setting the width sends nothing";
}

// ---- Ends ------------------------------------------------------------------

TEST(ConsoleEnds, NormalEndPlaysOutTonesClosesThePrinterAndLeavesTheScreen) {
  ConsoleRig rig;
  rig.console.setColors(13, 1);
  rig.console.printText(Screen, "last words");
  rig.console.beep();
  const auto status = exitStatusOf([&] { rig.console.normalEnd(); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.tones.drains(), 1);
  EXPECT_EQ(rig.printer.closes(), 1);
  EXPECT_EQ(rowText(rig.console.screen(), 1), "last words");
  EXPECT_EQ(rig.console.screen().cursorColumn(), 11);
  EXPECT_EQ(rig.console.screen().attribute(), 29) << "colours are not reset";
}

TEST(ConsoleEnds, FatalErrorReportIsLightGreyOnANewRowAndAFailedRun) {
  struct Case {
    const char* name;
    std::string before;
    int row;
  };
  for (const Case& c : {Case{"from mid-row", "menu", 2}, Case{"from column 1", "", 2}}) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.console.setColors(14, 1);
    rig.console.printText(Screen, c.before);
    const auto status = exitStatusOf([&] { rig.console.fatalErrorReport(19, 5196); });
    EXPECT_EQ(status, exitFailed);
    EXPECT_EQ(rig.console.screen().rowText(c.row).substr(0, 28), "Error 19  at pgm-ctr: 5196  ");
    EXPECT_EQ(rig.console.screen().cell(c.row, 1).attribute, 7);
    EXPECT_EQ(rig.console.screen().cursorColumn(), 28) << "no end of line after the report";
    EXPECT_EQ(rig.tones.drains(), 1);
  }
}

TEST(ConsoleEnds, CtrlBreakEndsAtTheNextItemWithoutWritingIt) {
  ConsoleRig rig;
  rig.keyboard.type("typed ahead");
  rig.console.printText(Screen, "before");
  rig.keyboard.noteBreak();
  // Line ends, zone steps and clears are no break points.
  rig.console.endLine(Screen);
  rig.console.nextZone();
  rig.console.clearScreen();
  const auto status = exitStatusOf([&] { rig.console.printText(Printer, "lost"); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.printer.bytes(), "");
  EXPECT_EQ(screenText(rig.console.screen()), "") << "the clear happened before the break";
  EXPECT_EQ(rig.keyboard.keysLeft(), 0u) << "type-ahead discarded";
  EXPECT_EQ(rig.tones.drains(), 1);
}

}  // namespace
}  // namespace quotaman
