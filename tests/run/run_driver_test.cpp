// Whole runs of the program in-process: scripted keys, a board in a scratch
// directory, and the screen, printer bytes and tones checked at the end.
#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_devices.h"
#include "support/fake_users_file.h"
#include "support/screen_text.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

using testing::ConsoleRig;
using testing::rowText;
using testing::screenText;

// Five callers, one for each rule and boundary: with a ratio limit of 10,
// LOW level 10 and NEW level 20 the violators are 1 and 4, the LOW user is 2
// and the NEW user is 3; caller 5 sits exactly on the limit.
const std::vector<UserFields> boardCallers = {
    {"ALICE ANYBODY", 10, 5, 2, 30},     {"BOB BYSTANDER", 10, 7, 4, 20},
    {"CAROL CASUAL", 20, 3, 1, 0},       {"DAN DOWNLOADER", 20, 9, 0, 150},
    {"EVE EVENHANDED", 30, 12, 10, 100},
};

// Fills the name up to the report's 25-column name field: "ALICE ANYBODY" has 13 characters and
// gets 12 blanks. The name must not be longer than 25, because the subtraction is unsigned and
// would wrap round to a huge count.
std::string padded(const std::string& name) {
  return name + std::string(25 - name.size(), ' ');
}

// A detail line as the report lays it out, for values that fit their fields.
std::string detailText(int number, const UserFields& c, int ratio) {
  // A line whose values fit comes to 67 characters, so the buffer has room to spare, and snprintf
  // would cut a longer one rather than write past the end.
  char text[128];
  // The order here is the report's, not that of UserFields, where level and times on come before
  // uploads and downloads. The ratio field is two columns wide, so a ratio of 150 does not fit;
  // the tests spell out DAN DOWNLOADER's line with its "%150 :1" by hand instead of calling this.
  std::snprintf(text, sizeof text, "%4d  %s%4d    %4d    %4d    %2d:1    %4d", number,
                padded(c.userName).c_str(), c.uploads, c.downloads, c.securityLevel, ratio,
                c.timesOn);
  return text;
}

// The limit of 10 and the clock reading are fixed text, so this fits runs that give 10 at the
// ratio question. The title brings its own leading blanks, and an empty one closes the gap
// entirely.
std::string headerLine2(const std::string& title) {
  return "Users Ratio >  10 :1" + title + "      AS OF 12-31-1999, 23:59:58";
}

// The seven header lines of the report, each with its printer line end.
std::string printerHeader(const std::string& title) {
  // The trailing blanks matter: printer bytes are compared one for one, while the screen text the
  // tests expect for the same lines ends at the last visible character.
  const std::string lines[] = {
      "                           QUOTAMAN  VERSION 2.12" + std::string(30, ' '),
      headerLine2(title),
      "                     Download Violators Report Utility                         ",
      std::string(79, '_'),
      "",
      " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON         ",
      "",
  };
  std::string bytes;
  // An empty element still gives its CR LF, which makes the two blank lines of the header.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Stands for the paper feed after the count line. Callers pass 132 less the lines already printed,
// so a change in the report's length must change that subtraction too.
std::string emptyPrinterLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "\r\n";
  return bytes;
}

// The records are joined in the order of the vector, so callers[0] becomes record 1. That is why
// the expected detail lines pair number n with index n - 1.
std::string boardBytes(const std::vector<UserFields>& callers) {
  std::string bytes;
  for (const UserFields& caller : callers) bytes += testing::recordText(caller);
  return bytes;
}

// The board is declared before the driver because members are built in that order and the driver
// is handed the board, along with the console from the base class, as it is constructed.
struct RunRig : ConsoleRig {
  testing::FakeUsersFile board;
  RunDriver driver{console, board};

  explicit RunRig(const std::vector<UserFields>& callers = boardCallers)
      : board(boardBytes(callers)) {}

  // The answers of one pass through the questions.
  RunRig& answer(const char* color, const char* output, const char* confirm = "Y") {
    // The order must follow the program's own: colour, ENTER at the title screen, ratio limit 10,
    // LOW level 10, NEW level 20, output, summary. One line too many or too few would shift each
    // later answer to the wrong question. The menu choice is left to the test, since a rejected
    // summary never gets that far.
    keyboard.typeLine(color).typeLine("").typeLine("10").typeLine("10").typeLine("20");
    keyboard.typeLine(output).typeLine(confirm);
    // Returning the rig lets a test chain several passes, or go straight on to the keyboard for
    // the menu choice.
    return *this;
  }

  // Gives back the exit status alone; a test that also needs the name of the wait or the failure
  // text has to call the driver itself. The check on the board holds for failed and interrupted
  // runs as well as complete ones.
  int runToEnd() {
    const int status = driver.run().exitStatus;
    EXPECT_FALSE(board.isOpen()) << "USERS is closed by the end of every run";
    return status;
  }
};

// Row 3 of the closing screen. Tests look for it to show that a run reached its normal end, and
// for its absence to show that a failure cut the run short.
const char* const closingTop = "This software represents LAMPLIGHT.  If you find it useful, let";

// Violators are chosen by ratio: caller 1 has 30 / 2 = 15, and caller 4, with no uploads, shows
// his 150 downloads as the ratio. Caller 5 has 100 / 10 = 10, which is not over the limit. The
// last empty line answers the trailer's prompt.
TEST(RunDriver, ScreenOnlyColorRun) {
  RunRig rig;
  rig.answer("Y", "S").keyboard.typeLine("1").typeLine("");
  EXPECT_EQ(rig.runToEnd(), 0);

  // This is a screen as it stood at a wait, not the one left at the end, which has been replaced
  // by then. The pointer is null when no wait showed the text, hence the ASSERT before it is used.
  const PcScreen* menu = rig.display.lastWaitScreenWith("ENTER YOUR SELECTION");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rowText(*menu, 6), "    1.  SEARCH FOR USERS BELOW  10 :1 RATIO");
  EXPECT_EQ(menu->cell(6, 5).attribute, 26) << "the title screen's light green stays";

  const PcScreen* trailer = rig.display.lastWaitScreenWith("press ENTER to continue");
  ASSERT_NE(trailer, nullptr);
  // On the screen the detail lines follow each other directly, from row 8 on; on paper each is
  // followed by an empty line.
  EXPECT_EQ(screenText(*trailer),
            "                           QUOTAMAN  VERSION 2.12\n" + headerLine2("") +
                "\n"
                "                     Download Violators Report Utility\n" +
                std::string(79, '_') +
                "\n"
                "\n"
                " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON\n"
                "\n" +
                detailText(1, boardCallers[0], 15) + "\n" +
                "   4  DAN DOWNLOADER              0     150      20    %150 :1       9\n" +
                std::string(79, '_') +
                "\n"
                " 5  USER records scanned.\n"
                "\n"
                "press ENTER to continue?");
  // An attribute is background times 16 plus foreground: blue is 1, so 16 + 13 is light magenta on
  // blue, 16 + 14 yellow and 16 + 10 light green. Column 28 is the first letter after the title's
  // 27 blanks.
  EXPECT_EQ(trailer->cell(1, 28).attribute, 29) << "title line light magenta on blue";
  EXPECT_EQ(trailer->cell(8, 4).attribute, 30) << "report lines yellow on blue";

  const PcScreen& last = rig.console.screen();
  EXPECT_EQ(rowText(last, 3), closingTop);
  EXPECT_EQ(last.cell(3, 1).attribute, 30) << "a page was shown, so yellow";
  EXPECT_EQ(last.attribute(), 29) << "the closing screen's colours stay in effect";
  EXPECT_EQ(last.cursorRow(), 22);
  EXPECT_EQ(rig.printer.sends(), 0) << "a screen-only run never touches the printer";
  EXPECT_EQ(rig.tones.tones().size(), 82u) << "two beeps and the burst of 80";
  EXPECT_EQ(rig.tones.drains(), 1);
  // No key left over means that each scripted line was asked for, so the questions came in the
  // expected number.
  EXPECT_EQ(rig.keyboard.keysLeft(), 0u);
}

// No line is typed after the menu choice, because a run to the printer alone does not wait at the
// trailer.
TEST(RunDriver, PrinterOnlyMonochromeRun) {
  RunRig rig;
  rig.answer("N", "P").keyboard.typeLine("1");
  EXPECT_EQ(rig.runToEnd(), 0);

  // The feed fills the paper up to 132 lines. Already out are 1 empty line, 7 of header, 2 for
  // each of the two callers and 1 count line, 13 in all, which leaves 119.
  const std::string expected =
      "\r\n" + printerHeader("") + detailText(1, boardCallers[0], 15) + "\r\n\r\n" +
      "   4  DAN DOWNLOADER              0     150      20    %150 :1       9\r\n\r\n" +
      " 5  USER records scanned.\r\n" + emptyPrinterLines(132 - 13);
  EXPECT_EQ(rig.printer.bytes(), expected);
  EXPECT_EQ(rig.driver.counters().screenLine, 2) << "counted although the screen is not used";

  const PcScreen* menu = rig.display.lastWaitScreenWith("ENTER YOUR SELECTION");
  ASSERT_NE(menu, nullptr);
  const PcScreen& last = rig.console.screen();
  EXPECT_EQ(rowText(last, 3), closingTop);
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      // ASSERT rather than EXPECT, so that a wrong colour gives one failure and not one for each
      // cell of the screen.
      ASSERT_EQ(last.cell(row, column).attribute, 7) << "monochrome: " << row << "," << column;
    }
  }
}

// Lower-case answers, a blank before the menu number and any text at the trailer must all be
// taken. Caller 1 is at level 10 as well, but his ratio of 15 makes him a violator, so caller 2
// with 20 / 4 = 5 has the report to himself.
TEST(RunDriver, BothOutputsLowUsersReport) {
  RunRig rig;
  rig.answer("y", "b").keyboard.typeLine(" 2").typeLine("anything");
  EXPECT_EQ(rig.runToEnd(), 0);

  const std::string title = "    LOW USERS REPORT";
  // The feed is longer than in the violators' run, since one caller gives 1 + 7 + 2 + 1 = 11 lines
  // before it.
  EXPECT_EQ(rig.printer.bytes(), "\r\n" + printerHeader(title) + detailText(2, boardCallers[1], 5) +
                                     "\r\n\r\n" + " 5  USER records scanned.\r\n" +
                                     emptyPrinterLines(132 - 11));
  const PcScreen* trailer = rig.display.lastWaitScreenWith("press ENTER to continue");
  ASSERT_NE(trailer, nullptr);
  EXPECT_EQ(rowText(*trailer, 2), headerLine2(title));
  EXPECT_EQ(rowText(*trailer, 8), detailText(2, boardCallers[1], 5));
}

TEST(RunDriver, NewUsersReportWithNothingOnTheScreenPage) {
  // A single caller at the NEW level without uploads or downloads is counted but gets no line.
  // With no page to show, the menu's screen is never cleared, and the rule and the count line land
  // below the "reading" line on row 13.
  RunRig rig(std::vector<UserFields>{{"ZED ZERO", 20, 1, 0, 0}});
  rig.answer("Y", "S").keyboard.typeLine("3").typeLine("");
  EXPECT_EQ(rig.runToEnd(), 0);
  const PcScreen* trailer = rig.display.lastWaitScreenWith("press ENTER to continue");
  ASSERT_NE(trailer, nullptr);
  EXPECT_EQ(rowText(*trailer, 13), "reading USERS file ....");
  EXPECT_EQ(rowText(*trailer, 14), std::string(79, '_')) << "no page header was shown";
  EXPECT_EQ(rowText(*trailer, 15), " 1  USER records scanned.");
  EXPECT_EQ(rig.console.screen().cell(3, 1).attribute, 26) << "still the title screen's green";
}

TEST(RunDriver, RejectedSummaryStartsOverWithoutPrinting) {
  RunRig rig;
  // "N" and "n" both reject the summary, but "no" does not: the third pass goes on to the menu,
  // and the three passes counted below depend on that.
  rig.answer("Y", "P", "N").answer("n", "P", "n").answer("N", "S", "no");
  rig.keyboard.typeLine("3").typeLine("");
  EXPECT_EQ(rig.runToEnd(), 0);
  EXPECT_EQ(rig.tones.tones().size(), 3 * 2 + 80u) << "every pass beeps twice";
  EXPECT_EQ(rig.printer.sends(), 0);
  // The settings are those of the last pass alone; nothing of the printer output chosen in the
  // first two remains.
  EXPECT_EQ(rig.driver.settings().outputMode.letter, "S");
  EXPECT_FALSE(rig.driver.settings().colorMode);
  EXPECT_EQ(rig.console.screen().attribute(), 26) << "the first pass's colours are never reset";
  int titleScreens = 0;
  for (const PcScreen& screen : rig.display.waitScreens()) {
    if (rowText(screen, 24) == "                           Press ENTER to continue") ++titleScreens;
  }
  EXPECT_EQ(titleScreens, 3);

  // Each pass starts on a cleared screen in the colours the last pass left:
  // the colour question alone on row 1, every other cell a blank in the
  // attribute in effect at the confirmation before it.
  const std::vector<PcScreen>& waits = rig.display.waitScreens();
  int passes = 0;
  // The screens were recorded in the order of the waits, so the one just before a colour question
  // is the summary that was rejected.
  for (std::size_t i = 0; i < waits.size(); ++i) {
    if (rowText(waits[i], 1) != "Do you want color (Y or N) ?") continue;
    ++passes;
    // The first pass has no wait before it, and looking at index i - 1 would run off the front of
    // the vector.
    if (i == 0) continue;
    SCOPED_TRACE("pass " + std::to_string(passes));
    const std::uint8_t carried = waits[i - 1].attribute();
    for (int row = 2; row <= 25; ++row) {
      EXPECT_EQ(rowText(waits[i], row), "") << "row " << row;
    }
    EXPECT_EQ(waits[i].cell(2, 1).attribute, carried);
    EXPECT_EQ(waits[i].cell(25, 80).attribute, carried);
    EXPECT_EQ(waits[i].cell(1, 1).attribute, carried);
  }
  EXPECT_EQ(passes, 3);
}

TEST(RunDriver, PrinterIoErrorAtTheFirstHeaderGivesTheDosLine) {
  RunRig rig;
  // The printer refuses from the very start, so the header fails. As USERS is not opened at all,
  // the header must go out before the board is touched.
  rig.printer.failAfter(0, PrinterStatus::IoError);
  rig.answer("N", "B").keyboard.typeLine("1");
  EXPECT_EQ(rig.runToEnd(), exitFailed);
  const PcScreen& last = rig.console.screen();
  EXPECT_EQ(rowText(last, 12), "ENTER YOUR SELECTION  (1,2,3) ? 1");
  EXPECT_EQ(rowText(last, 13), "Cannot be executed while shelled to DOS");
  EXPECT_EQ(rowText(last, 14), "");
  EXPECT_EQ(rig.board.opens(), 0) << "USERS is never opened";
}

TEST(RunDriver, OtherFailuresEndInTheFatalErrorReport) {
  struct Case {
    const char* name;
    // Each case scripts its keys as well as its fault, because the run stops at a different point:
    // the ratio case types three lines and never reaches the menu.
    std::function<void(RunRig&)> setUp;
    int reportRow;
  };
  const Case cases[] = {
      {"USERS cannot be opened",
       [](RunRig& rig) {
         rig.board.failOpen(ErrorNumber::OtherFileRefusal);
         rig.answer("Y", "S").keyboard.typeLine("1");
       },
       14},
      {"the printer runs out of paper at a detail line",
       [](RunRig& rig) {
         rig.printer.failAfter(450, PrinterStatus::OutOfPaper);
         rig.answer("Y", "P").keyboard.typeLine("1");
       },
       15},
      {"1E39 at the ratio question",
       [](RunRig& rig) { rig.keyboard.typeLine("N").typeLine("").typeLine("1E39"); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRig rig;
    c.setUp(rig);
    EXPECT_EQ(rig.runToEnd(), exitFailed);
    const PcScreen& last = rig.console.screen();
    EXPECT_EQ(rowText(last, c.reportRow), "Error 19  at pgm-ctr: 5196");
    // Two of the three cases run in colour, yet the report and the attribute left behind are the
    // plain 7.
    EXPECT_EQ(last.cell(c.reportRow, 1).attribute, 7);
    EXPECT_EQ(last.attribute(), 7);
    EXPECT_EQ(rig.keyboard.keysLeft(), 0u);
  }
}

// A disk that fails while the scan reads record 3, after record 1 has had
// its line: error 57 is the line about DOS, any other number the report of
// error 19. Either way the lines already out stay, and neither the trailer,
// the closing screen nor the paper feed follows.
TEST(RunDriver, AReadFailureInTheMiddleOfTheScanEndsTheRun) {
  struct Case {
    const char* name;
    const char* output;
    ErrorNumber error;
    // Counted from where the output stopped: row 8 holds the one detail line on the screen, and
    // row 13 the "reading" line of a printer run. The report of error 19 stands one row lower than
    // the line about DOS.
    int endRow;  // where the ending line stands
    std::string endLine;
  };
  const std::string dosLine = "Cannot be executed while shelled to DOS";
  const std::string fatalLine = "Error 19  at pgm-ctr: 5196";
  const Case cases[] = {
      {"screen, device I/O error", "S", ErrorNumber::DeviceIoError, 9, dosLine},
      {"screen, media fault", "S", ErrorNumber::DiskMediaFault, 10, fatalLine},
      {"printer, device I/O error", "P", ErrorNumber::DeviceIoError, 14, dosLine},
      {"printer, media fault", "P", ErrorNumber::DiskMediaFault, 15, fatalLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRig rig;
    rig.board.failReadFrom(3, c.error);
    rig.answer("N", c.output).keyboard.typeLine("1");
    EXPECT_EQ(rig.runToEnd(), exitFailed);
    // Record 2 is read but is no violator, so it adds no line. The failing read is the last one:
    // it is not tried again, and record 4 is not asked for.
    EXPECT_EQ(rig.board.reads(), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(rig.board.closes(), 1);

    const PcScreen& last = rig.console.screen();
    EXPECT_EQ(rowText(last, c.endRow), c.endLine);
    // The line about DOS ends with a line end, which moves the cursor down one row; the report of
    // error 19 leaves it on its own row.
    EXPECT_EQ(last.cursorRow(), c.endRow + (c.endLine == dosLine ? 1 : 0));
    if (std::string(c.output) == "S") {
      EXPECT_EQ(rowText(last, 8), detailText(1, boardCallers[0], 15)) << "the line printed stays";
      EXPECT_EQ(rig.printer.sends(), 0);
    } else {
      EXPECT_EQ(rowText(last, 13), "reading USERS file ....");
      EXPECT_EQ(rig.printer.bytes(),
                "\r\n" + printerHeader("") + detailText(1, boardCallers[0], 15) + "\r\n\r\n")
          << "no count line and no feed";
    }
    for (int row = 1; row <= screenRows; ++row) {
      EXPECT_EQ(rowText(last, row).find("USER records scanned"), std::string::npos) << row;
      EXPECT_NE(rowText(last, row), closingTop) << row;
    }
  }
}

TEST(RunDriver, CtrlBreakDuringTheScanEndsAtTheNextItem) {
  // Every caller has 50 / 1 = 50 and so earns a line. A missing third line can then come only from
  // the break, not from the choice of callers.
  std::vector<UserFields> callers(30, UserFields{"VICTOR VIOLATOR", 10, 1, 1, 50});
  RunRig rig(callers);
  rig.answer("N", "P").keyboard.typeLine("1");
  // Ctrl-Break pressed while the scan reads the third record: the third
  // detail line is the next item.
  rig.board.setOnRead([&](long recordNumber) {
    if (recordNumber == 3) rig.keyboard.noteBreak();
  });
  // A stop by Ctrl-Break counts as a normal end, with status 0, although the report is cut off.
  EXPECT_EQ(rig.runToEnd(), 0);
  const std::string& bytes = rig.printer.bytes();
  EXPECT_EQ(bytes.find("USER records scanned."), std::string::npos) << "no trailer";
  EXPECT_EQ(bytes, "\r\n" + printerHeader("") + detailText(1, callers[0], 50) + "\r\n\r\n" +
                       detailText(2, callers[1], 50) + "\r\n\r\n")
      << "the header and two lines: the scan stopped at once";
  EXPECT_EQ(rowText(rig.console.screen(), 13), "reading USERS file ....");
  EXPECT_EQ(rig.tones.drains(), 1) << "the normal end played out the tones";
}

// Keys from a file that run out at each kind of wait: the run ends exactly
// as Ctrl-Break pressed at that wait ends it (the same screen, printer bytes
// and tones), but with the failed-run status and the wait named, since
// nobody stopped it and the report is not complete. The one wait that comes
// after every output is whole, the trailer's of a run to the screen alone,
// is the end of a complete run: status 0, no wait named.
TEST(RunDriver, TheEndOfTheKeysAtEachWaitEndsTheRunUnfinished) {
  // 35 violators: three screen pages of 15, 15 and 5.
  const std::vector<UserFields> callers(35, UserFields{"VICTOR VIOLATOR", 10, 1, 1, 50});
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // typed before the keys end
    std::string waitName;
    int exitStatus = exitFailed;
  };
  // Each element answers one wait, in the order the waits come, so the first n elements leave wait
  // n + 1 without a key. first(3) types "N", "" and "10", and the keys end at the LOW level
  // question.
  const std::vector<std::string> dialog = {"N", "", "10", "10", "20", "B", "Y", "1"};
  const std::vector<std::string> screenAlone = {"N", "", "10", "10", "20", "S", "Y", "1"};
  const auto first = [&](std::size_t count) {
    return std::vector<std::string>(dialog.begin(), dialog.begin() + static_cast<long>(count));
  };
  // Both lists are taken by value, so the shared dialogs stay as they are for the cases after.
  const auto then = [](std::vector<std::string> lines, std::vector<std::string> more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  const Case cases[] = {
      {"the colour question", {}, "Do you want color (Y or N) ?"},
      {"the colour question asked again", {"x"}, "Do you want color (Y or N) ?"},
      {"the title screen", first(1), "Press ENTER to continue"},
      {"the ratio limit question", first(2),
       "example:  entering a 10 trasnlates to a 10:1 ratio ?"},
      {"the LOW level question", first(3),
       "example: this user level is restricted from downloading ?"},
      {"the NEW level question", first(4),
       "example: this user level has limited access until they upload?"},
      {"the output question", first(5), "Do you want output to Printer, Screen, or Both (P,S,B) ?"},
      {"the summary", first(6), "Are these choices correct (Y or N ) ?"},
      {"the colour question after a rejected summary", then(first(6), {"n"}),
       "Do you want color (Y or N) ?"},
      {"the report menu", first(7), "ENTER YOUR SELECTION  (1,2,3) ?"},
      {"the prompt for page 2", first(8), "Press ENTER for page no. 2"},
      {"the prompt for page 3", then(first(8), {""}), "Press ENTER for page no. 3"},
      {"the trailer", then(first(8), {"", ""}), "press ENTER to continue?"},
      {"the prompt for page 3, the screen alone", then(screenAlone, {""}),
       "Press ENTER for page no. 3"},
      {"the trailer, the screen alone", then(screenAlone, {"", ""}), "", exitCompleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rigs get the same lines and differ in what follows them, the end of the keys or a
    // Ctrl-Break, so any difference in output comes from that alone.
    RunRig cut(callers);
    RunRig stopped(callers);
    for (const std::string& line : c.lines) {
      cut.keyboard.typeLine(line);
      stopped.keyboard.typeLine(line);
    }
    cut.keyboard.endInput();
    stopped.keyboard.pressBreak();
    const ProgramEnd cutEnd = cut.driver.run();
    EXPECT_FALSE(cut.board.isOpen());
    EXPECT_EQ(cutEnd.exitStatus, c.exitStatus);
    EXPECT_EQ(cutEnd.inputEndedAt, c.waitName);
    // Keys that run out are not an error ending: the wait is named in its own field and the
    // failure text stays empty.
    EXPECT_EQ(cutEnd.failure, "");
    EXPECT_EQ(stopped.runToEnd(), exitCompleted) << "Ctrl-Break at the same wait";
    EXPECT_EQ(screenText(cut.console.screen()), screenText(stopped.console.screen()));
    EXPECT_EQ(cut.printer.bytes(), stopped.printer.bytes());
    EXPECT_EQ(cut.printer.closes(), 1);
    EXPECT_EQ(cut.tones.tones(), stopped.tones.tones());
    EXPECT_EQ(cut.tones.drains(), 1) << "the tones played out, as at every end";
  }
}

}  // namespace
}  // namespace quotaman
