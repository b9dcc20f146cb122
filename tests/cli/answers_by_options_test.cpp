// Whole runs in-process with answers given by options, each compared with
// the same run typed key by key: every screen the sysop sees at a wait, the
// printer's bytes and the tones must be the same. Options and typed keys
// mix: the questions without an option take the keys, in order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "console/answering_keyboard.h"
#include "run/preset_answers.h"
#include "run/run_driver.h"
#include "support/fake_devices.h"
#include "support/fake_users_file.h"
#include "support/screen_text.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

using testing::screenText;

// 60 callers, 20 for each report with the limit 10 and the levels 10 and
// 20, so every report fills its first screen page and goes on to a second.
std::string boardBytes() {
  std::string bytes;
  for (int n = 1; n <= 60; ++n) {
    const std::string name = "CALLER " + std::to_string(n);
    switch (n % 3) {
      case 0:  // LOW, meeting the ratio
        bytes += testing::recordText({name, 10, n, 2, 5 + n % 7});
        break;
      case 1:  // NEW, with an upload
        bytes += testing::recordText({name, 20, n, 1, n % 9});
        break;
      default:  // above the limit
        bytes += testing::recordText({name, 30, n, 1, 11 + n});
        break;
    }
  }
  return bytes;
}

struct RunRecord {
  std::optional<int> status;
  std::vector<PcScreen> screens;  // at every wait where the screen had changed
  int waits = 0;
  std::string printer;
  std::vector<Tone> tones;
};

// One run: the options read as by main, the typed keys given line by line
// (each line then ENTER). The keyboard fails the test should the run wait
// for a key beyond them.
RunRecord runWith(const std::vector<std::string_view>& options,
                  const std::vector<std::string>& typedLines) {
  const CommandLine::Request request = CommandLine::parse(options);
  EXPECT_EQ(request.action, CommandLine::Action::Run) << request.refusal;

  testing::ScriptedKeyboard keys;
  for (const std::string& line : typedLines) {
    keys.typeLine(line);
  }
  AnsweringKeyboard keyboard(keys, promptAnswers(request.answers));
  testing::CapturePrinter printer;
  testing::FakeToneOutput tones;
  testing::FixedClock clock;
  testing::CountingDisplay display;
  Console console(ConsolePorts{display, keyboard, printer, tones, clock});
  testing::FakeUsersFile board(boardBytes());
  RunDriver driver(console, board);

  RunRecord record;
  record.status = driver.run().exitStatus;
  EXPECT_EQ(keys.keysLeft(), 0u) << "every typed key was taken";
  record.screens = display.waitScreens();
  record.waits = display.waits();
  record.printer = printer.bytes();
  record.tones = tones.tones();
  return record;
}

// Every cell (glyph and colour) and the cursor.
std::string screenDifference(const PcScreen& a, const PcScreen& b) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      if (!(a.cell(row, column) == b.cell(row, column))) {
        return "cell " + std::to_string(row) + "," + std::to_string(column);
      }
    }
  }
  if (a.cursorRow() != b.cursorRow() || a.cursorColumn() != b.cursorColumn()) {
    return "the cursor";
  }
  if (a.attribute() != b.attribute()) {
    return "the colours in effect";
  }
  return {};
}

bool showed(const RunRecord& run, std::string_view text) {
  for (const PcScreen& screen : run.screens) {
    if (screenText(screen).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void expectSameRun(const RunRecord& byOptions, const RunRecord& typed) {
  EXPECT_EQ(byOptions.status, 0);
  EXPECT_EQ(byOptions.status, typed.status);
  EXPECT_EQ(byOptions.waits, typed.waits);
  ASSERT_EQ(byOptions.screens.size(), typed.screens.size());
  for (std::size_t i = 0; i < typed.screens.size(); ++i) {
    const std::string difference = screenDifference(byOptions.screens[i], typed.screens[i]);
    ASSERT_EQ(difference, "") << "screen " << i << " as typed:\n"
                              << screenText(typed.screens[i]) << "\nby options:\n"
                              << screenText(byOptions.screens[i]);
  }
  EXPECT_EQ(byOptions.printer, typed.printer);
  EXPECT_EQ(byOptions.tones, typed.tones);
  EXPECT_TRUE(showed(typed, "ENTER YOUR SELECTION")) << "the run reached the menu";
}

TEST(AnswersByOptions, EachReportByOptionsIsTheRunTypedKeyByKey) {
  struct Case {
    const char* name;
    std::vector<std::string_view> options;
    std::vector<std::string> typed;
    const char* lastCaller;  // the report's last line, on paper
  };
  // Typed: the colour, the title's ENTER, the limit and the levels, the
  // output, the confirmation, the report, then ENTER for page 2 and at the
  // trailer.
  const Case cases[] = {
      {"violators, colour, both outputs",
       {"--color", "--ratio", "10", "--low", "10", "--new", "20", "--output", "both", "--yes",
        "--report", "1", "--pages"},
       {"Y", "", "10", "10", "20", "B", "Y", "1", "", ""},
       "CALLER 59"},
      {"LOW users, monochrome, both outputs",
       {"--mono", "--ratio=10", "--low=10", "--new=20", "--output=B", "--yes", "--report=low",
        "--pages"},
       {"N", "", "10", "10", "20", "B", "Y", "2", "", ""},
       "CALLER 60"},
      {"NEW users, colour, both outputs",
       {"--color", "--ratio", "10", "--low", "10", "--new", "20", "--output", "b", "--yes",
        "--report", "new", "--pages"},
       {"Y", "", "10", "10", "20", "b", "Y", "3", "", ""},
       "CALLER 58"},
      {"violators on the printer: no page prompts",
       {"--mono", "--ratio", "&HA", "--low", "10", "--new", "20", "--output", "printer", "--yes",
        "--report", "violators"},
       {"N", "", "&HA", "10", "20", "P", "Y", "1"},
       "CALLER 59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunRecord typed = runWith({}, c.typed);
    expectSameRun(runWith(c.options, {}), typed);
    EXPECT_NE(typed.printer.find(c.lastCaller), std::string::npos) << "the report reached paper";
  }
}

TEST(AnswersByOptions, QuestionsWithoutAnOptionTakeTheTypedKeys) {
  struct Case {
    const char* name;
    std::vector<std::string_view> options;
    std::vector<std::string> typedWithOptions;
    std::vector<std::string> typedAlone;
  };
  const Case cases[] = {
      {"the colour by option: the title's ENTER too",
       {"--color"},
       {"10", "10", "20", "S", "Y", "1", "", ""},
       {"Y", "", "10", "10", "20", "S", "Y", "1", "", ""}},
      {"the levels typed between answered questions",
       {"--mono", "--ratio", "5", "--output", "s", "--report", "2"},
       {"10", "20", "Y", "", ""},
       {"N", "", "5", "10", "20", "s", "Y", "2", "", ""}},
      {"a typed answer the dialog rejects is asked again, options untouched",
       {"--color", "--low", "10", "--new", "20", "--yes", "--report", "1", "--pages"},
       {"10", "X", "S"},
       {"Y", "", "10", "10", "20", "X", "S", "Y", "1", "", ""}},
      {"keys typed at a page prompt: --pages alone",
       {"--pages"},
       {"N", "", "10", "10", "20", "S", "Y", "3"},
       {"N", "", "10", "10", "20", "S", "Y", "3", "", ""}},
      {"an N typed at the summary: the options answer again on the next pass",
       {"--mono", "--ratio", "99.5", "--low", "10", "--new", "20", "--output", "P", "--report",
        "1"},
       {"N", "Y"},
       {"N", "", "99.5", "10", "20", "P", "N", "N", "", "99.5", "10", "20", "P", "Y", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunRecord typed = runWith({}, c.typedAlone);
    expectSameRun(runWith(c.options, c.typedWithOptions), typed);
    EXPECT_TRUE(showed(typed, "Press ENTER for page no.     2") || !typed.printer.empty())
        << "the report was shown or printed";
  }
}

// A Ctrl-Break in the middle of an answer given by an option ends the run
// there, as it does in the middle of a typed one.
TEST(AnswersByOptions, CtrlBreakEndsTheRunInTheMiddleOfAGivenAnswer) {
  const CommandLine::Request request =
      CommandLine::parse(std::vector<std::string_view>{"--mono", "--ratio", "12345"});
  testing::ScriptedKeyboard keys;
  AnsweringKeyboard keyboard(keys, promptAnswers(request.answers));
  testing::CapturePrinter printer;
  testing::FakeToneOutput tones;
  testing::FixedClock clock;
  struct BreakAtTheThirdDigit : Display {
    testing::ScriptedKeyboard* keys = nullptr;
    void present(const PcScreen& screen, DrawReason) override {
      if (screen.rowText(2).starts_with(
              "example:  entering a 10 trasnlates to a 10:1 ratio ? 123")) {
        keys->noteBreak();
      }
    }
  } display;
  display.keys = &keys;
  Console console(ConsolePorts{display, keyboard, printer, tones, clock});
  testing::FakeUsersFile board(boardBytes());
  RunDriver driver(console, board);
  EXPECT_EQ(driver.run().exitStatus, 0);
  EXPECT_EQ(testing::rowText(console.screen(), 2),
            "example:  entering a 10 trasnlates to a 10:1 ratio ? 123");
}

}  // namespace
}  // namespace quotaman
