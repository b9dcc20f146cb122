// A whole run written as plain text with the report alone (quotaman -q):
// each screen page's header, its detail lines and the count line, in order,
// and nothing of the dialog, the title and closing screens or the prompts.
// The same run written whole holds those very lines among the others.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "support/fake_devices.h"
#include "support/fake_users_file.h"
#include "support/users_files.h"
#include "terminal/plain_text_transcript.h"

namespace quotaman {
namespace {

using testing::CapturePrinter;
using testing::FakeToneOutput;
using testing::FixedClock;
using testing::ScriptedKeyboard;

// The screen written as the plain-text display writes it, in both forms at
// once: every row, and the report's rows alone.
class TranscriptDisplay : public Display {
 public:
  void present(const PcScreen& screen, DrawReason) override {
    every += everyRow_.update(screen);
    report += reportRows_.update(screen);
  }
  void finish(const PcScreen& screen) {
    every += everyRow_.finish(screen);
    report += reportRows_.finish(screen);
  }
  std::string every;
  std::string report;

 private:
  PlainTextTranscript everyRow_{TranscriptRows::Every};
  PlainTextTranscript reportRows_{TranscriptRows::ReportOnly};
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// 40 records; every eighth keeps to the limit of 10, the other 35 are
// violators: three screen pages of 15, 15 and 5 callers.
std::vector<UserFields> boardCallers() {
  std::vector<UserFields> callers;
  for (int n = 1; n <= 40; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "CALLER NUMBER %02d", n);
    callers.push_back(UserFields{name, 10 + n % 3, n, 1, n % 8 == 0 ? 5 : 20 + n});
  }
  return callers;
}

std::vector<std::string> headerLines() {
  return {
      "                           QUOTAMAN  VERSION 2.12",
      "Users Ratio >  10 :1      AS OF 12-31-1999, 23:59:58",
      "                     Download Violators Report Utility",
      std::string(79, '_'),
      "",
      " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON",
      "",
  };
}

std::string detailLine(int number, const UserFields& c) {
  char text[128];
  std::snprintf(text, sizeof text, "%4d  %-25s%4d    %4d    %4d    %2d:1    %4d", number,
                c.userName.c_str(), c.uploads, c.downloads, c.securityLevel,
                c.downloads / c.uploads, c.timesOn);
  return text;
}

TEST(QuietReport, HoldsEachPageHeaderItsCallersAndTheCountLineAlone) {
  const std::vector<UserFields> callers = boardCallers();
  std::string bytes;
  for (const UserFields& caller : callers) bytes += testing::recordText(caller);
  testing::FakeUsersFile board(bytes);

  ScriptedKeyboard keyboard;
  CapturePrinter printer;
  FakeToneOutput tones;
  FixedClock clock;
  TranscriptDisplay display;
  Console console(ConsolePorts{display, keyboard, printer, tones, clock});
  for (const char* line : {"N", "", "10", "10", "20", "S", "Y", "1", "", "", ""}) {
    keyboard.typeLine(line);
  }
  EXPECT_EQ(RunDriver(console, board).run().exitStatus, exitCompleted);
  display.finish(console.screen());

  std::vector<std::string> expected;
  int onPage = 15;  // a header before the first caller
  for (int n = 1; n <= 40; ++n) {
    const UserFields& caller = callers[static_cast<std::size_t>(n - 1)];
    if (n % 8 == 0) continue;
    if (onPage == 15) {
      const std::vector<std::string> header = headerLines();
      expected.insert(expected.end(), header.begin(), header.end());
      onPage = 0;
    }
    expected.push_back(detailLine(n, caller));
    ++onPage;
  }
  expected.push_back(" 40  USER records scanned.");
  ASSERT_EQ(expected.size(), 3 * 7 + 35 + 1u) << "three pages, as the board was made for";

  EXPECT_EQ(linesOf(display.report), expected);

  // Whole, the same run holds these lines in the same order among the
  // dialog's, the prompts' and the screens'.
  const std::vector<std::string> every = linesOf(display.every);
  std::size_t found = 0;
  for (const std::string& line : every) {
    if (found < expected.size() && line == expected[found]) ++found;
  }
  EXPECT_EQ(found, expected.size()) << "the report's lines are those of the whole text";
  EXPECT_GT(every.size(), expected.size() + 40) << "the whole text holds the dialog too";
  for (const char* left : {"Do you want color", "Press ENTER", "press ENTER", "reading USERS",
                           "LAMPLIGHT", "You have entered"}) {
    SCOPED_TRACE(left);
    EXPECT_EQ(display.report.find(left), std::string::npos);
    EXPECT_NE(display.every.find(left), std::string::npos);
  }
}

}  // namespace
}  // namespace quotaman
