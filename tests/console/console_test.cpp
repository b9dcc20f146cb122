/*
 * Drives a Console through fake devices and checks what reaches them: screen cells and cursor,
 * printer bytes, tones, key waits, and how a run ends. Where a table of cases drives a console,
 * each case gets a new one, so nothing carries over. Printer items are held back in a batch, and
 * screen changes made after them wait behind it, so a test must flush, or do something that forces
 * a send, before it looks at the result. Run errors and program ends leave the console as the
 * exceptions RunError and ProgramEnd; runErrorOf and exitStatusOf turn them into values to
 * compare.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/clock_text.h"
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
  // An item fits when its last character lands on column 80 or before: 40 from column 41 ends on
  // 80 and stays, 40 from column 42 would end on 81 and moves down. Filling column 80 already
  // takes the cursor to the next row, so the end of line then leaves row 2 empty and stops on row
  // 3. The 81 characters leave row 1 empty, fill row 2, put one on row 3 and end on row 4.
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
    // Dots bring the cursor to the start column; from column 1 this is an empty text. They differ
    // from the item's x, so the cell check below cannot mistake one for the other.
    rig.console.printText(Screen, std::string(static_cast<std::size_t>(c.startColumn - 1), '.'));
    rig.console.printText(Screen, std::string(static_cast<std::size_t>(c.length), 'x'));
    rig.console.endLine(Screen);
    // An item that was moved down starts at column 1 of its row, wherever the cursor stood before.
    const int itemColumn = c.rowOfItem == 1 ? c.startColumn : 1;
    EXPECT_EQ(rig.console.screen().cell(c.rowOfItem, itemColumn).character, 'x');
    EXPECT_EQ(rig.console.screen().cursorRow(), c.rowAfter);
    EXPECT_EQ(rig.console.screen().cursorColumn(), 1);
  }
}

// The items of a line printed together are printed exactly as the same
// items one by one: the same cells, cursor and count of changes on the
// screen, the same bytes on the printer, the same end at a Ctrl-Break
// looked for before any one of them or at a printer that fails within
// them; whether the line fits into its row or not, and whether the screen
// is shown at once or held with the printer's bytes.
TEST(ConsoleItems, ALineOfItemsPrintsAsItsItemsOneByOne) {
  struct Case {
    const char* name = "";
    OutputDevice device = Screen;
    int startColumn = 1;  // where the line starts (on the printer: its column)
    std::vector<std::string> items;
    bool held = false;  // the screen's line held behind printer bytes
    int printerWidth = Console::startPrinterWidth;
    PrinterCharset charset = PrinterCharset::Cp437;
    std::size_t batchBytes = Console::defaultPrinterBatchBytes;
    std::size_t batchBefore = 0;  // printer bytes made before the line
    // Total bytes the printer takes before it fails, counting those made before the line; no value
    // means that it does not fail.
    std::optional<std::size_t> failAtByte;
  };
  const std::vector<std::string> detail = {"   1", "  ",     "CALLER 1                 ",
                                           "   0", "    ",   "   2",
                                           "    ", "  10",   "    ",
                                           " 2",   ":1    ", "   3"};
  // These come to 30 + 30 + 19 = 79 characters. From column 1 they end one short of the row's end;
  // from column 2 they fill column 80 exactly and set off the wrap.
  const std::vector<std::string> fill = {std::string(30, 'a'), std::string(30, 'b'),
                                         std::string(19, 'c')};
  // After 60 characters the 30 of the second item do not fit into the 20 left, so that item moves
  // to the next row whole.
  const std::vector<std::string> tooLong = {std::string(60, 'a'), std::string(30, 'b')};
  // 50 + 32 = 82, two characters more than a row holds.
  const std::vector<std::string> justPast = {std::string(50, 'a'), std::string(32, 'b')};
  // The 85 characters of the middle item are too long for any row, so it has to be split, with a
  // short item before and after it.
  const std::vector<std::string> overRow = {"x", std::string(85, 'y'), "z"};
  // Empty items stand at the start, in the middle and at the end, where a shortcut that joins the
  // items could treat them differently from single calls.
  const std::vector<std::string> withEmpty = {"", "a", "", std::string(10, 'b'), ""};
  // Builds a case from the four things that vary most and leaves the other fields at their
  // defaults.
  const auto line = [](const char* name, OutputDevice device, int startColumn,
                       std::vector<std::string> items) {
    Case c;
    c.name = name;
    c.device = device;
    c.startColumn = startColumn;
    c.items = std::move(items);
    return c;
  };
  // Takes its case by value, so the copy is marked and returned for use inside the list below.
  const auto held = [](Case c) {
    c.held = true;
    return c;
  };
  std::vector<Case> cases = {
      line("a detail line on the screen", Screen, 1, detail),
      held(line("held behind the printer", Screen, 1, detail)),
      line("from column 13", Screen, 13, detail),
      held(line("held, from column 13", Screen, 13, detail)),
      line("one short of the row's end", Screen, 1, fill),
      line("up to the row's end", Screen, 2, fill),
      held(line("held, up to the row's end", Screen, 2, fill)),
      line("one item moves to the next row", Screen, 1, tooLong),
      held(line("held, one item moves to the next row", Screen, 1, tooLong)),
      line("the last item just past the row's end", Screen, 1, justPast),
      held(line("held, the last item just past the row's end", Screen, 1, justPast)),
      line("an item longer than a row", Screen, 1, overRow),
      held(line("held, an item longer than a row", Screen, 1, overRow)),
      line("empty items", Screen, 5, withEmpty),
      held(line("held, empty items", Screen, 5, withEmpty)),
      line("a detail line on the printer", Printer, 1, detail),
      line("from column 13 of the printer", Printer, 13, detail),
      line("up to the printer line's end", Printer, 2, fill),
      line("past the printer line's end", Printer, 1, tooLong),
      line("just past the printer line's end", Printer, 1, justPast),
      line("longer than a printer line", Printer, 1, overRow),
  };
  // From here on the fields without a place in line() are set through cases.back(), so these
  // settings must come straight after the push_back they belong to.
  cases.push_back(line("a narrow printer", Printer, 1, detail));
  cases.back().printerWidth = 20;
  // \x82 and \xcd take one column each but more than one byte in UTF-8, so this case fails if the
  // line's width is counted in the bytes sent.
  cases.push_back(line("in UTF-8", Printer, 1, {"   1", "  ", "CAF\x82 \xcd\xcd", "   2"}));
  cases.back().charset = PrinterCharset::Utf8;
  cases.push_back(line("item by item", Printer, 1, detail));
  // With a batch size of 0 each item is sent at once, with no holding back.
  cases.back().batchBytes = 0;
  cases.push_back(line("a batch that fills within the line", Printer, 1, detail));
  // The filler comes in whole lines of 10 bytes, so the batch is 40 to 49 bytes short of full when
  // the detail line starts, and the line's items carry it over the limit.
  cases.back().batchBefore = Console::defaultPrinterBatchBytes - 40;
  cases.push_back(line("a printer that fails within the line", Printer, 1, detail));
  cases.back().batchBytes = 64;
  cases.back().batchBefore = 50;
  // Five filler lines make 50 bytes, so the failure comes 10 bytes into the detail line. Its first
  // two items take 6 of them, which puts the failure inside the third, the caller's name.
  cases.back().failAtByte = 60;
  cases.push_back(held(line("held behind a printer that fails", Screen, 1, detail)));
  // The printer fails after two bytes of "held", before the screen line waiting behind it may be
  // shown.
  cases.back().failAtByte = 2;

  // Ctrl-Break noted just before the console's n-th look for it.
  class BreakAtLook : public testing::ScriptedKeyboard {
   public:
    explicit BreakAtLook(int breakAt) : breakAt_(breakAt) {}
    bool breakPending() override {
      // The count goes up before it is compared, so the first look is number 1 and a breakAt of 0
      // never matches, which gives a run without a break. Noting the break before asking the base
      // class makes this same look find it.
      if (++looks_ == breakAt_) {
        noteBreak();
      }
      return ScriptedKeyboard::breakPending();
    }

   private:
    int breakAt_;
    int looks_ = 0;
  };

  // What can be observed of one run. At most one of exitStatus and runError is set, depending on
  // which exception ended it.
  struct Seen {
    std::optional<int> exitStatus;
    std::optional<int> runError;
    std::string screen;
    int cursorRow = 0;
    int cursorColumn = 0;
    // The screen's count of changes. It catches a way of printing that reaches the same cells in a
    // different number of steps.
    std::uint64_t revision = 0;
    std::string printed;
    bool operator==(const Seen&) const = default;
  };
  // Plays one case from start to end on new devices, either through a single printItems call or
  // through one printText per item, and returns what was seen. The two results must be equal.
  const auto play = [](const Case& c, bool together, int breakAt) {
    // The devices are declared before the console, so they are destroyed after it.
    BreakAtLook keyboard(breakAt);
    testing::CapturePrinter printer;
    testing::FakeToneOutput tones;
    testing::FixedClock clock;
    testing::CountingDisplay display;
    Console console(ConsolePorts{display, keyboard, printer, tones, clock}, c.batchBytes);
    console.setPrinterCharset(c.charset);
    console.setPrinterWidth("LPT1:", c.printerWidth);
    if (c.failAtByte) {
      // Set before anything is printed, so the bytes of the filler lines count towards the failure
      // as well.
      printer.failAfter(*c.failAtByte, PrinterStatus::OutOfPaper);
    }
    Seen seen;
    const auto body = [&] {
      // Eight characters and CR LF make 10 bytes. The loop stops before it would pass batchBefore,
      // so 50 gives five lines and 0 gives none.
      for (std::size_t made = 0; made + 10 <= c.batchBefore; made += 10) {
        console.printText(Printer, "12345678");
        console.endLine(Printer);
      }
      if (c.held) {
        // With printer bytes waiting, what the screen gets next is held behind them.
        console.printText(Printer, "held");
      }
      console.printText(c.device, std::string(static_cast<std::size_t>(c.startColumn - 1), '.'));
      if (together) {
        // The views point into the strings of the case, which outlive the call.
        std::vector<std::string_view> views(c.items.begin(), c.items.end());
        console.printItems(c.device, views);
      } else {
        for (const std::string& item : c.items) {
          console.printText(c.device, item);
        }
      }
      console.endLine(c.device);
      // Leaves by throwing ProgramEnd, so a run that meets no break and no failure also arrives in
      // the catch below, with its exit status.
      console.normalEnd();
    };
    try {
      body();
    } catch (const ProgramEnd& end) {
      seen.exitStatus = end.exitStatus;
    } catch (const RunError& error) {
      seen.runError = error.number();
    }
    // Read after the catch, so a run cut short by a break or a failure is compared by what it left
    // behind.
    seen.screen = screenText(console.screen());
    seen.cursorRow = console.screen().cursorRow();
    seen.cursorColumn = console.screen().cursorColumn();
    seen.revision = console.screen().revision();
    seen.printed = printer.bytes();
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with no break and then moves it one look later each time. There are more rounds than
    // items because the text printed around them is looked at for a break too.
    for (int breakAt = 0; breakAt <= static_cast<int>(c.items.size()) + 6; ++breakAt) {
      SCOPED_TRACE("Ctrl-Break at look " + std::to_string(breakAt));
      const Seen together = play(c, true, breakAt);
      EXPECT_EQ(together, play(c, false, breakAt));
      // Equality alone would also hold if both ways failed alike, so the undisturbed run must in
      // addition reach its normal end.
      if (breakAt == 0 && !c.failAtByte) {
        EXPECT_EQ(together.exitStatus, exitCompleted);
      }
    }
  }
}

TEST(ConsoleScreen, ItemsFollowOneAnotherWithOnlyTheBlanksOfTheNumberForm) {
  ConsoleRig rig;
  rig.console.printText(Screen, "Users Ratio > ");
  // A number brings its own blanks: one in the place of the sign and one after it. 10 goes out as
  // " 10 ", which gives two blanks before it and one before ":1".
  rig.console.printNumber(Screen, 10);
  rig.console.printText(Screen, ":1");
  EXPECT_EQ(rowText(rig.console.screen(), 1), "Users Ratio >  10 :1");
}

TEST(ConsoleScreen, FieldsAndTheirOverflowPushTheLineRight) {
  ConsoleRig rig;
  // 150 needs three places and the field has two, so it is written whole with a % in front, and
  // what follows moves right. The sign takes a place as well: -1000 needs five and overflows
  // "####", while 42 fits and is filled up from the left.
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
  // The zones start at columns 1, 15, 29, 43 and 57, 14 apart. A step goes to the next start after
  // the cursor; at column 57 or later there is none left on the row, so it starts a new one.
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
  // The prompt has 25 characters and leaves the cursor at column 26. The zone step writes columns
  // 26 to 28, and the number starts at 29 with its sign blank, so the digit stands at column 30.
  rig.console.printText(Screen, "Press ENTER for page no. ");
  rig.console.nextZone();
  rig.console.printNumber(Screen, 2);
  EXPECT_EQ(rowText(rig.console.screen(), 1), "Press ENTER for page no.     2");
  EXPECT_EQ(rig.console.screen().cell(1, 30).character, '2');
  // 30 is foreground 14 on background 1, 16 + 14. Column 27 would still have its old attribute if
  // the step just moved the cursor.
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
  // 31 is 15 on 1, so the clearing has coloured row 25 as well, and the scrolling has not touched
  // it since.
  EXPECT_EQ(rig.console.screen().cell(25, 1).attribute, 31);
}

// ---- Colours ---------------------------------------------------------------

TEST(ConsoleColors, ForegroundAndBackgroundMakeTheAttribute) {
  struct Case {
    int foreground, background, attribute;
  };
  // The attribute is the low four bits of the foreground, plus 16 times the low three bits of the
  // background, plus 128 when the foreground is 16 or more. So 7 on 9 is 7 + 16 = 23, and 31 on 15
  // is 15 + 112 + 128 = 255.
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

TEST(ConsoleColors, OutOfRangeColorsRaiseError5) {
  // One step past each end that is tried: the foreground runs from 0 to 31 and the background ends
  // at 15. The table above has 31 on 15 as still valid.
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
  // The divider is 1193180 over the frequency with the fraction cut off: 1193180 / 2037 is 585.75
  // and gives 585. The duration is 32 units a tick and is rounded instead, a half going to the
  // even number: 16.5 becomes 16 and 17.5 becomes 18. The longest tone, 2147483648 units, no
  // longer fits a signed 32-bit integer.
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
    // An assertion that ends the test, because the next line reads the first element.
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
  // Each beep is 4.5 ticks of 32 units, 144, and two of them make 288 with no gap between.
  EXPECT_DOUBLE_EQ(rig.tones.nowUnits(), 288);
  EXPECT_NEAR(288 * unitSeconds, 0.494, 0.001);
}

TEST(ConsoleTones, HandingOverWaitsOnlyWith32TonesWaiting) {
  ConsoleRig rig;
  for (int i = 0; i < 33; ++i) {
    rig.console.tone(1000, 0.5);  // the first plays, 32 wait
  }
  EXPECT_EQ(rig.tones.fullQueueWaits(), 0);
  // This is the 34th tone: one is playing and 32 are waiting, so there is no place for it until
  // the first one ends, 16 units after the start.
  rig.console.tone(1000, 0.5);
  EXPECT_EQ(rig.tones.fullQueueWaits(), 1);
  EXPECT_DOUBLE_EQ(rig.tones.nowUnits(), 16) << "waited for the first tone to end";
}

TEST(ConsoleTones, OutOfRangeTonesRaiseError5) {
  // Each pair is just outside a limit that the table above accepts: 37 Hz, a duration of 0, and
  // 67108864 ticks.
  for (auto [frequency, ticks] : {std::pair{36.9, 1.0}, {440.0, -0.1}, {440.0, 67108864.5}}) {
    ConsoleRig rig;
    EXPECT_EQ(runErrorOf([&, f = frequency, t = ticks] { rig.console.tone(f, t); }), 5)
        << frequency << " Hz for " << ticks << " ticks";
  }
}

// Before a wait for a key that is typed already, the display is told so
// (its frame may go out with the next); before a wait that waits it is
// not. The waits counted are those that wait, as without the telling.
TEST(ConsoleEntries, TheDisplayIsToldOfEachKeyTypedAhead) {
  class ReadyKeyboard : public testing::ScriptedKeyboard {
   public:
    // Reports a key as ready for as long as scripted keys are left.
    bool keyReady() override { return keysLeft() > 0; }
  };
  // Writes one letter for each frame drawn for a wait: T if the display was told of a typed key
  // since the last frame, W if not.
  class TellingDisplay : public Display {
   public:
    void present(const PcScreen&, DrawReason reason) override {
      if (reason == DrawReason::Wait) {
        events += told ? 'T' : 'W';
      }
      // Cleared by a frame drawn for any reason, so the telling counts for the next frame alone
      // and has to be repeated for each key.
      told = false;
    }
    void keyTypedAhead() override { told = true; }
    std::string events;
    bool told = false;
  };
  ReadyKeyboard keyboard;
  testing::CapturePrinter printer;
  testing::FakeToneOutput tones;
  testing::FixedClock clock;
  TellingDisplay display;
  Console console(ConsolePorts{display, keyboard, printer, tones, clock});
  keyboard.typeLine("12");
  EXPECT_EQ(console.inputText("FIRST", PromptForm::Question), "12");
  EXPECT_EQ(display.events, "TTT") << "two keys and ENTER, each typed ahead";
  EXPECT_EQ(console.waits(), 0u);
  // The second prompt has no keys scripted for it, and running out of them is what is wanted here.
  keyboard.setFailWhenExhausted(false);
  display.events.clear();
  exitStatusOf([&] { console.inputText("SECOND", PromptForm::Question); });
  // Just the first event matters; what follows depends on how the prompt ends without keys. substr
  // gives an empty text if there were no events, so the check then fails without throwing.
  EXPECT_EQ(display.events.substr(0, 1), "W") << "a wait for a key not yet typed";
  EXPECT_EQ(console.waits(), 1u);
}

// ---- Date and time ---------------------------------------------------------

TEST(ConsoleClock, DateAndTimeTexts) {
  ConsoleRig rig;
  EXPECT_EQ(rig.console.dateText(), "12-31-1999");
  EXPECT_EQ(rig.console.timeText(), "23:59:58");
  // The clock is set again under the same console, so these texts must come from a new reading and
  // not from a stored one.
  rig.clock.set(2000, 1, 1, 0, 0, 0);
  EXPECT_EQ(rig.console.dateText(), "01-01-2000");
  rig.clock.set(2026, 3, 5, 14, 7, 9);
  EXPECT_EQ(rig.console.dateText(), "03-05-2026");
  EXPECT_EQ(rig.console.timeText(), "14:07:09");
}

// The clock's fields written digit by digit where they are in range, and
// the same text as printf's "%02d" and "%04d" for any field: in range, at
// its edges and beyond them.
TEST(ConsoleClock, ClockTextsAreThoseOfPrintfForEveryField) {
  struct Case {
    const char* name;
    int year, month, day, hour, minute, second;
    long gmtoff;
    const char* date;
    const char* time;
    const char* iso;
  };
  // The offset is in seconds east of UTC, and its seconds are dropped: 30 seconds west becomes
  // +00:00, without a minus, while 1800 seconds west becomes -00:30. The width given to printf is
  // a minimum that counts the sign, so the year -1 is "-001", a month of 100 keeps its three
  // digits and an offset of 100 hours is +100:00.
  const Case cases[] = {
      {"an ordinary day", 2026, 3, 5, 14, 7, 9, 3600, "03-05-2026", "14:07:09",
       "2026-03-05T14:07:09+01:00"},
      {"the first moment", 0, 1, 1, 0, 0, 0, 0, "01-01-0000", "00:00:00",
       "0000-01-01T00:00:00+00:00"},
      {"the last of each field", 9999, 12, 31, 23, 59, 60, -(5 * 3600 + 30 * 60), "12-31-9999",
       "23:59:60", "9999-12-31T23:59:60-05:30"},
      {"two-digit fields at their limit", 1999, 99, 99, 99, 99, 99, 99 * 3600 + 59 * 60,
       "99-99-1999", "99:99:99", "1999-99-99T99:99:99+99:59"},
      {"less than a minute west", 2026, 1, 2, 3, 4, 5, -30, "01-02-2026", "03:04:05",
       "2026-01-02T03:04:05+00:00"},
      {"half an hour west", 2026, 1, 2, 3, 4, 5, -1800, "01-02-2026", "03:04:05",
       "2026-01-02T03:04:05-00:30"},
      {"an offset of a hundred hours", 2026, 1, 2, 3, 4, 5, 100 * 3600, "01-02-2026", "03:04:05",
       "2026-01-02T03:04:05+100:00"},
      {"a year of five digits", 10000, 1, 2, 3, 4, 5, 0, "01-02-10000", "03:04:05",
       "10000-01-02T03:04:05+00:00"},
      {"a year before the first", -1, 1, 2, 3, 4, 5, 0, "01-02--001", "03:04:05",
       "-001-01-02T03:04:05+00:00"},
      {"fields past two digits", 2026, 100, 123, 100, 200, 300, 0, "100-123-2026", "100:200:300",
       "2026-100-123T100:200:300+00:00"},
      {"negative fields", 2026, -1, -5, -1, -2, -3, 0, "-1--5-2026", "-1:-2:-3",
       "2026--1--5T-1:-2:-3+00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::tm local{};
    // std::tm counts years from 1900 and months from 0. Converting here lets the rows hold the
    // numbers that appear in the texts.
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    local.tm_gmtoff = c.gmtoff;
    EXPECT_EQ(dateTextOf(local), c.date);
    EXPECT_EQ(timeTextOf(local), c.time);
    EXPECT_EQ(isoDateTimeOf(local), c.iso);
  }
}

// ---- Printer ---------------------------------------------------------------

TEST(ConsolePrinter, LinesEndInCrLfAndTheWidthRuleBreaksThem) {
  struct Case {
    const char* name;
    std::vector<std::string> items;  // then one end of line
    std::string bytes;
  };
  const std::string s79(79, 'x'), s80(80, 'x'), s40(40, 'y');
  // A line that is exactly full is broken by the width rule, and the end of line then adds an
  // empty one: 80 characters give two CR LF. 79 and then "ab" would make 81, so "ab" starts a new
  // line. An item longer than the line gets a new line first, even from column 0, and is then cut
  // after 80 characters.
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
    EXPECT_EQ(rig.printed(), c.bytes);
    // The printer's column counts from 0, unlike the screen's, which counts from 1.
    EXPECT_EQ(rig.console.printerColumn(), 0);
  }
}

TEST(ConsolePrinter, ANarrowerPrinterBreaksItsLinesAtItsWidth) {
  struct Case {
    const char* name;
    int width;
    std::vector<std::string> items;  // then one end of line
    std::string bytes;
  };
  // The 23 letters at width 10 start on a new line and are cut into 10, 10 and 3. "abc" and
  // "defghij" fill the 10 exactly, so an empty line follows. At width 1 the "ab" is longer than
  // the line: it starts anew, is cut after "a", and "b" again fills its line.
  const Case cases[] = {
      {"an item longer than two lines",
       10,
       {"abcdefghijklmnopqrstuvw"},
       "\r\nabcdefghij\r\nklmnopqrst\r\nuvw\r\n"},
      {"an item that fills the line", 10, {"abc", "defghij"}, "abcdefghij\r\n\r\n"},
      {"a longer item at width 4", 4, {"abcdef"}, "\r\nabcd\r\nef\r\n"},
      {"a width of one", 1, {"ab"}, "\r\na\r\nb\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.console.setPrinterWidth("LPT1:", c.width);
    for (const std::string& item : c.items) rig.console.printText(Printer, item);
    rig.console.endLine(Printer);
    EXPECT_EQ(rig.printed(), c.bytes);
  }
}

TEST(ConsolePrinter, NameBytesGoOutUnchangedAndNothingReachesTheScreen) {
  ConsoleRig rig;
  const std::string name("\x01\x1b[31m\xb0\xff\0end", 10);
  rig.console.printText(Printer, name);
  rig.console.printNumber(Printer, -3);
  // The minus takes the place of the leading blank, and the blank after the number stays.
  EXPECT_EQ(rig.printed(), name + "-3 ");
  EXPECT_EQ(screenText(rig.console.screen()), "");
}

// In UTF-8 the printer gets the same glyphs on the same lines: every PC
// byte stays one character of the line, and only the line ends are not
// glyphs.
TEST(ConsolePrinter, Utf8SendsTheSameGlyphsOnTheSameLines) {
  struct Case {
    const char* name;
    std::vector<std::string> items;  // then one end of line
    std::string cp437;
    std::string utf8;
  };
  const std::string s79(79, 'x');
  std::string rule, ruleGlyphs;
  // Each of these box characters is one byte in CP437 and three in UTF-8. The line is 240 bytes
  // long there and must still count as 80 columns.
  for (int i = 0; i < 80; ++i) {
    rule += "\xC4";
    ruleGlyphs += "─";
  }
  const Case cases[] = {
      {"letters and digits as they are",
       {"CALLER 7", " 10 "},
       "CALLER 7 10 \r\n",
       "CALLER 7 10 \r\n"},
      {"a line of 80 box characters is followed by an empty line",
       {rule},
       rule + "\r\n\r\n",
       ruleGlyphs + "\r\n\r\n"},
      {"two box characters that do not fit start a new line",
       {s79, "\xC9\xBB"},
       s79 + "\r\n\xC9\xBB\r\n",
       s79 + "\r\n╔╗\r\n"},
      {"name bytes of the control range are glyphs, not line ends",
       {std::string("\x07\x0D\x0A\x00\xFF", 5)},
       std::string("\x07\x0D\x0A\x00\xFF\r\n", 7),
       "•♪◙ \u00A0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The items are the same for both sets, so the line breaks in the two expected texts must fall
    // at the same places.
    for (const PrinterCharset charset : {PrinterCharset::Cp437, PrinterCharset::Utf8}) {
      SCOPED_TRACE(charset == PrinterCharset::Cp437 ? "CP437" : "UTF-8");
      ConsoleRig rig;
      rig.console.setPrinterCharset(charset);
      for (const std::string& item : c.items) rig.console.printText(Printer, item);
      rig.console.endLine(Printer);
      EXPECT_EQ(rig.printed(), charset == PrinterCharset::Cp437 ? c.cp437 : c.utf8);
    }
  }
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
    // "first" and its CR LF are 7 bytes, so the printer fails right at the start of "second".
    rig.printer.failAfter(7, c.status, "LPT1: what the system said");
    rig.console.printText(Printer, "first");
    rig.console.endLine(Printer);
    rig.console.printText(Printer, "second");
    rig.console.endLine(Printer);
    // The items before this were just collected, so the error comes out of the flush and not out
    // of the printText that caused it.
    try {
      rig.console.flushPrinter();
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), c.number);
      EXPECT_STREQ(error.what(), "LPT1: what the system said");
    }
    EXPECT_EQ(rig.printer.bytes(), "first\r\n") << "what was printed stays printed";
    // Lets the printer take bytes again. The unsent "second" must be gone by now, or it would come
    // out ahead of "third".
    rig.printer.failAfter(100, c.status);
    rig.console.printText(Printer, "third");
    EXPECT_EQ(rig.printed(), "first\r\nthird") << "the rest of the failed send is not sent again";
  }
}

// Printer items are sent together, and always before anything sounds or
// waits; what the screen gets meanwhile is held with them and shown once
// they are printed. A printer failure then shows at the same point of what
// the sysop sees as it would have item by item, before the next thing.
TEST(ConsolePrinter, HeldBackItemsGoOutBeforeAnythingElseIsSeenOrHeard) {
  struct Case {
    const char* name;
    // The one action tried while a printer line is held back.
    std::function<void(Console&)> next;
    bool heldWithThePrinter = false;  // a change of the screen: shown at the next send
  };
  const Case cases[] = {
      {"a screen item", [](Console& console) { console.printText(Screen, "shown"); }, true},
      {"a number on the screen", [](Console& console) { console.printNumber(Screen, 5); }, true},
      {"a line end on the screen", [](Console& console) { console.endLine(Screen); }, true},
      {"a print zone step", [](Console& console) { console.nextZone(); }, true},
      {"the clearing of the screen", [](Console& console) { console.clearScreen(); }, true},
      {"new colours", [](Console& console) { console.setColors(14, 1); }, true},
      {"a prompt", [](Console& console) { console.inputText("ANSWER", PromptForm::Question); }},
      {"a beep", [](Console& console) { console.beep(); }},
      {"a tone", [](Console& console) { console.tone(440, 2); }},
      {"the normal end", [](Console& console) { console.normalEnd(); }},
      {"the fatal-error report", [](Console& console) { console.fatalErrorReport(19, 5196); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig sent;
    sent.console.printText(Printer, "first");
    sent.console.endLine(Printer);
    EXPECT_EQ(sent.printer.sends(), 0) << "held back";
    // An ENTER for the prompt, which would otherwise have no answer; the other actions do not need
    // it.
    sent.keyboard.typeLine("");
    const std::uint64_t shown = sent.console.screen().revision();
    const std::uint8_t colours = sent.console.screen().attribute();
    // Two of the actions end the program. Their ProgramEnd is caught here, so the checks below run
    // for them as well.
    exitStatusOf([&] { c.next(sent.console); });
    if (c.heldWithThePrinter) {
      EXPECT_EQ(sent.printer.sends(), 0) << "held with the printer's bytes";
      EXPECT_EQ(sent.console.screen().revision(), shown) << "shown before it is printed";
      EXPECT_EQ(sent.console.screen().attribute(), colours) << "in effect before it is printed";
      sent.console.flushPrinter();
      // Either change will do, because new colours alter the attribute and need not touch a cell.
      EXPECT_TRUE(sent.console.screen().revision() != shown ||
                  sent.console.screen().attribute() != colours)
          << "not shown once printed";
    }
    // One send in both kinds of case: forced by the action itself, or by the flush after an action
    // that was held.
    EXPECT_EQ(sent.printer.sends(), 1);
    EXPECT_EQ(sent.printer.bytes(), "first\r\n");

    // The same action again, now behind a printer that takes "fir" and then runs out of paper.
    ConsoleRig failed;
    failed.printer.failAfter(3, PrinterStatus::OutOfPaper);
    // Printed while no printer bytes are waiting, so it is shown at once and belongs to the state
    // noted below.
    failed.console.printText(Screen, "before");
    failed.console.printText(Printer, "first");
    const std::uint64_t revision = failed.console.screen().revision();
    const std::uint8_t attribute = failed.console.screen().attribute();
    if (c.heldWithThePrinter) {
      // A held action returns normally. The error is raised by the flush, and the change that was
      // held must be dropped with it.
      EXPECT_EQ(runErrorOf([&] { c.next(failed.console); }), std::nullopt);
      EXPECT_EQ(runErrorOf([&] { failed.console.flushPrinter(); }), 27);
      EXPECT_EQ(failed.console.screen().attribute(), attribute) << "the colours changed";
    } else {
      // Here the action sends the batch first, so the error comes out of it before it does
      // anything of its own.
      EXPECT_EQ(runErrorOf([&] { c.next(failed.console); }), 27);
    }
    EXPECT_EQ(failed.printer.bytes(), "fir");
    EXPECT_EQ(failed.console.screen().revision(), revision) << "the screen changed";
    EXPECT_TRUE(failed.tones.tones().empty()) << "a tone sounded";
    EXPECT_EQ(failed.keyboard.waits(), 0) << "a key was waited for";
    EXPECT_EQ(failed.tones.drains(), 0) << "the end began";
  }
}

TEST(ConsolePrinter, ABatchGoesOutWhenItIsFullOrAtOnceWithoutBatching) {
  const std::string line(78, 'x');  // with its line end, 80 bytes
  ConsoleRig rig;
  int linesInFirstSend = 0;
  // Stops at the first send. The 60 is an upper bound that ends the loop if a batch never goes
  // out; 60 lines of 80 bytes are well past the limit.
  for (int i = 1; i <= 60 && rig.printer.sends() == 0; ++i) {
    rig.console.printText(Printer, line);
    rig.console.endLine(Printer);
    linesInFirstSend = i;
  }
  EXPECT_EQ(rig.printer.sends(), 1);
  // 4096 bytes are reached by the text of the 52nd line: 51 x 80 + 78. The
  // batch goes out up to the end of the 51st line; the 52nd waits for the
  // next send, whole.
  EXPECT_EQ(linesInFirstSend, 52);
  EXPECT_EQ(rig.printer.bytes().size(), 51u * 80u);
  rig.console.flushPrinter();
  EXPECT_EQ(rig.printer.sends(), 2);
  std::string lines;
  for (int i = 0; i < 52; ++i) {
    lines += line + "\r\n";
  }
  // Across both sends nothing is lost, doubled or out of order.
  EXPECT_EQ(rig.printer.bytes(), lines);

  testing::ScriptedKeyboard keyboard;
  testing::CapturePrinter printer;
  testing::FakeToneOutput tones;
  testing::FixedClock clock;
  testing::CountingDisplay display;
  // Built by hand because the batch size is the constructor's second argument; 0 turns batching
  // off.
  Console itemByItem(ConsolePorts{display, keyboard, printer, tones, clock}, 0);
  itemByItem.printText(Printer, "a");
  itemByItem.printText(Printer, "b");
  itemByItem.endLine(Printer);
  // Two items and the line end, each sent by itself.
  EXPECT_EQ(printer.sends(), 3);
  EXPECT_EQ(printer.bytes(), "ab\r\n");
}

// Ctrl-Break while the program waits for a busy printer ends the run as at
// any item: exit status 0, the tones played out, nothing more printed.
TEST(ConsolePrinter, CtrlBreakDuringAPrinterWaitEndsTheProgram) {
  ConsoleRig rig;
  // The printer takes "firs" and then reports an interrupted wait.
  rig.printer.failAfter(4, PrinterStatus::Interrupted);
  rig.keyboard.type("typed ahead");
  rig.console.printText(Printer, "first");
  rig.console.printText(Printer, "second");
  // Both printer items are still held here. The screen text joins them, and the beep forces the
  // send that is interrupted, so the text is dropped and the tone is not reached.
  EXPECT_EQ(exitStatusOf([&] {
              rig.console.printText(Screen, "never shown");
              rig.console.beep();
            }),
            exitCompleted);
  EXPECT_EQ(rig.printer.bytes(), "firs");
  EXPECT_EQ(screenText(rig.console.screen()), "");
  EXPECT_EQ(rig.tones.drains(), 1);
  EXPECT_EQ(rig.printer.closes(), 1);
  EXPECT_EQ(rig.keyboard.keysLeft(), 0u) << "type-ahead discarded";
}

// The screen is drawn when the printer is about to keep the program
// waiting, and not for every printer item.
TEST(ConsolePrinter, TheScreenIsDrawnBeforeAPrinterWaitNotForEveryItem) {
  ConsoleRig rig;
  rig.console.printText(Screen, "scanning");
  for (int i = 0; i < 30; ++i) {
    rig.console.printText(Printer, "item");
  }
  rig.console.flushPrinter();
  // The flush sends all the items, but a printer that is not busy gives no reason to draw.
  EXPECT_EQ(rig.display.waits(), 0) << "a printer that takes everything at once";

  rig.printer.setBusy(true);
  rig.console.printText(Printer, "item");
  rig.console.flushPrinter();
  // Must end the test on failure, since back() on an empty list is undefined.
  ASSERT_EQ(rig.display.waits(), 1);
  EXPECT_EQ(rowText(rig.display.waitScreens().back(), 1), "scanning");
}

// Once the printer has kept the program waiting, a header's clock is read
// after what comes before it has been printed, as the time it is printed at.
TEST(ConsolePrinter, AfterAPrinterWaitTheClockIsReadOnceTheItemsBeforeItAreOut) {
  ConsoleRig rig;
  rig.console.printText(Printer, "early");
  rig.console.dateText();
  EXPECT_EQ(rig.printer.sends(), 0) << "a printer that never waited need not be waited for";
  rig.printer.setBusy(true);
  // This flush meets the busy printer, and from then on the console knows that printing may take
  // time.
  rig.console.flushPrinter();
  rig.console.printText(Printer, "header");
  // Nothing flushes here by hand: reading the time is what sends "header" first. The date does the
  // same for "page 2" below.
  rig.console.timeText();
  EXPECT_EQ(rig.printer.bytes(), "earlyheader");
  rig.console.printText(Printer, "page 2");
  rig.console.dateText();
  EXPECT_EQ(rig.printer.bytes(), "earlyheaderpage 2");
}

TEST(ConsolePrinter, PrinterWidthIsSetForLpt1Only) {
  ConsoleRig rig;
  rig.console.setPrinterWidth("LPT2:", 10);
  rig.console.printText(Printer, std::string(20, 'x'));
  // At a width of 10 the text would have been broken, so a setting for another printer must be
  // ignored.
  EXPECT_EQ(rig.printed(), std::string(20, 'x')) << "LPT1 kept its width of 80";
  rig.console.setPrinterWidth("LPT1:", 80);
  rig.console.flushPrinter();
  // The one send is that of the text above; the flush finds nothing waiting and does not send
  // again.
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
  // The ten characters of the text leave the cursor at column 11, so the end adds neither a line
  // end nor a text of its own.
  EXPECT_EQ(rig.console.screen().cursorColumn(), 11);
  EXPECT_EQ(rig.console.screen().attribute(), 29) << "colours are not reset";
}

TEST(ConsoleEnds, FatalErrorReportIsLightGreyOnANewRowAndAFailedRun) {
  struct Case {
    const char* name;
    std::string before;
    int row;
  };
  // The report starts on row 2 even when the cursor is at column 1 of an empty row 1: the line end
  // before it does not depend on the column.
  for (const Case& c : {Case{"from mid-row", "menu", 2}, Case{"from column 1", "", 2}}) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.console.setColors(14, 1);
    rig.console.printText(Screen, c.before);
    const auto status = exitStatusOf([&] { rig.console.fatalErrorReport(19, 5196); });
    EXPECT_EQ(status, exitFailed);
    // Both numbers have a blank on each side, and the text between them starts with one more,
    // hence the two blanks before "at". The report is 27 characters long; the 28th compared is the
    // empty cell under the cursor.
    EXPECT_EQ(rig.console.screen().rowText(c.row).substr(0, 28), "Error 19  at pgm-ctr: 5196  ");
    // 7 is light grey on black, though the colours were set to 14 on 1.
    EXPECT_EQ(rig.console.screen().cell(c.row, 1).attribute, 7);
    EXPECT_EQ(rig.console.screen().cursorColumn(), 28) << "no end of line after the report";
    EXPECT_EQ(rig.tones.drains(), 1);
  }
}

// What an error ending reports as its failure, for main to tell where the
// screen cannot be seen; nothing after a complete run.
TEST(ConsoleEnds, AnErrorEndingCarriesWhatFailed) {
  auto failureOf = [](const std::function<void(Console&)>& end) {
    ConsoleRig rig;
    try {
      end(rig.console);
    } catch (const ProgramEnd& programEnd) {
      return programEnd.failure;
    }
    // Returned if the end did not throw, so the comparison fails with a readable text.
    return std::string("no end");
  };
  // The detail follows the numbers after a colon, and without one the colon is left out too. A
  // normal end passes its text on unchanged.
  EXPECT_EQ(failureOf([](Console& c) { c.fatalErrorReport(19, 5196, "LPT1: Broken pipe"); }),
            "error 19 at 5196: LPT1: Broken pipe");
  EXPECT_EQ(failureOf([](Console& c) { c.fatalErrorReport(19, 5196); }), "error 19 at 5196");
  EXPECT_EQ(failureOf([](Console& c) { c.normalEnd(exitFailed, "USERS: Permission denied"); }),
            "USERS: Permission denied");
  EXPECT_EQ(failureOf([](Console& c) { c.normalEnd(); }), "");
}

TEST(ConsoleEnds, CtrlBreakEndsAtTheNextItemWithoutWritingIt) {
  ConsoleRig rig;
  rig.keyboard.type("typed ahead");
  rig.console.printText(Screen, "before");
  // The break is just noted here; it takes effect when the console next looks for it.
  rig.keyboard.noteBreak();
  // Line ends, zone steps and clears are no break points.
  rig.console.endLine(Screen);
  rig.console.nextZone();
  rig.console.clearScreen();
  // The first text after the break. The look comes before the item is written, so "lost" reaches
  // neither the batch nor the printer.
  const auto status = exitStatusOf([&] { rig.console.printText(Printer, "lost"); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.printer.bytes(), "");
  EXPECT_EQ(screenText(rig.console.screen()), "") << "the clear happened before the break";
  EXPECT_EQ(rig.keyboard.keysLeft(), 0u) << "type-ahead discarded";
  EXPECT_EQ(rig.tones.drains(), 1);
}

}  // namespace
}  // namespace quotaman
